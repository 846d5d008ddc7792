/*
 * Drives ClientWindow through its click, tick and close handlers with a fake form, a fake platform
 * and a recording notifier, then checks what each leaves behind: the command lines started and
 * their window modes, the order of enable, disable, show, hide, interval and message calls, the
 * schedule state, and the questions, messages, notices and log lines. Each case builds a fresh
 * Client so nothing carries over. Transfers are ended by hand through the platform's watches,
 * which lets a test keep one running while it ticks or closes.
 */
#include "client/client_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "client/transfer_command.h"
#include "foundation/rsync_exit.h"
#include "support/fake_form.h"
#include "support/fake_platform.h"
#include "support/recording_notifier.h"

namespace mirvo {
namespace {

using testing::FakeForm;
using testing::FakePlatform;
using testing::RecordingNotifier;
using Calls = std::vector<std::string>;

// The twelve inputs that a tick disables and a cancel enables again, in the order those calls are
// expected.
const Calls kInputs = {"服务端IP",     "端口号",       "源共享名",     "目的目录",
                       "推送到服务端", "删除多余文件", "启用压缩传输", "保留CMD显示",
                       "用户认证",     "用户名",       "密码",         "定时同步值"};

struct Client {
  FakeForm form = FakeForm::FromLayout(layout::ClientLayout());
  FakePlatform platform;
  RecordingNotifier notifier;
  // Declared after form, platform and notifier, so those three are built before the window is
  // constructed from them.
  ClientWindow window{form, platform, notifier};

  Client() {
    form.texts.at("服务端IP") = "127.0.0.1";  // tests never leave loopback
    // Form calls then go into the platform's event list, so one sequence shows form reads and
    // platform actions in their real order, which the lock-before-read check depends on.
    form.log = &platform.events;
  }

  ScheduleState State() const { return window.State(); }

  // Only calls that change a control or show a message count; reads such as text lookups are left
  // out, so an empty result means nothing visible changed.
  Calls Changes() const {
    return form.CallsStartingWith(
        {"enable ", "disable ", "show ", "hide ", "interval ", "message "});
  }
};

Calls Each(const std::string& verb, const Calls& names) {
  Calls calls;
  for (const std::string& name : names) calls.push_back(verb + " " + name);
  return calls;
}

// With the layout's defaults and the address set above this is a pull: the module comes before the
// local path, while a push swaps the two.
const std::string kPull =
    "cmd.exe /c D:\\Tools\\Sync\\bin\\rsync -avz --progress  --partial --port=873   "
    "test@127.0.0.1::test /cygdrive/c/test";

TEST(ClientWindow, TransferNowStartsOneTransferAndChangesNoControl) {
  Client c;
  c.window.OnTransferNowClicked();
  ASSERT_EQ(c.platform.commands.size(), 1u);
  EXPECT_EQ(c.platform.commands[0].line, kPull);
  EXPECT_EQ(c.platform.commands[0].mode, WindowMode::NormalFocus);
  EXPECT_TRUE(c.Changes().empty());
  EXPECT_EQ(c.State(), ScheduleState::Idle);
}

TEST(ClientWindow, ArmingSetsTheIntervalAndSwapsTheButtonsInOrder) {
  struct Case {
    const char* typed;
    std::int32_t milliseconds;
  } cases[] = {{"1", 60000}, {"0.5", 30000}, {"1.00001", 60001}, {"90", 5400000}};
  for (const Case& k : cases) {
    Client c;
    c.form.texts["定时同步值"] = k.typed;
    c.window.OnArmClicked();
    EXPECT_EQ(c.Changes(), (Calls{"interval 定时同步时间 " + std::to_string(k.milliseconds),
                                  "enable 定时同步时间", "disable 定时同步", "enable 取消定时",
                                  "hide 定时同步", "show 取消定时"}));
    EXPECT_EQ(c.State(), ScheduleState::Armed);
    EXPECT_TRUE(c.platform.commands.empty());
  }
}

TEST(ClientWindow, AnIntervalTheTimerCannotUseIsExplainedAndNothingIsArmed) {
  // Each of these is refused: empty or non-numeric text, zero or below, 40000 minutes =
  // 2,400,000,000 ms, above the 2,147,483,647 an int32 holds, and 0.000001 minutes = 0.06 ms,
  // under one millisecond.
  for (const char* typed : {"", "abc", "0", "-1", "40000", "0.000001"}) {
    Client c;
    c.form.texts["定时同步值"] = typed;
    c.window.OnArmClicked();
    ASSERT_EQ(c.form.messages.size(), 1u) << typed;
    EXPECT_EQ(c.form.messages[0].title, "注意：");
    EXPECT_NE(c.form.messages[0].text.find("定时同步间隔"), std::string::npos);
    EXPECT_EQ(c.Changes().size(), 1u) << typed;  // the message only
    EXPECT_EQ(c.State(), ScheduleState::Idle);
  }
}

TEST(ClientWindow, ArmedWindowStillTakesEditsAndTransfersByHand) {
  Client c;
  c.window.OnArmClicked();
  c.window.OnTransferNowClicked();
  EXPECT_EQ(c.State(), ScheduleState::Armed);
  // Ending the hand-started transfer first keeps the tick from being turned away as still running.
  c.platform.watches[0]->End(0);
  c.form.checks["推送到服务端"] = true;  // edited before the first tick
  c.form.calls.clear();
  c.platform.events.clear();
  // The push option changed after arming shows up in this tick's command, so the settings are read
  // at each tick, not at arming.
  c.window.OnScheduleTick();
  Calls expected = Each("disable", kInputs);
  expected.push_back("disable 开始同步");
  EXPECT_EQ(c.Changes(), expected);
  EXPECT_EQ(c.State(), ScheduleState::Repeating);
  ASSERT_EQ(c.platform.commands.size(), 2u);
  EXPECT_EQ(c.platform.commands[0].line, kPull);
  EXPECT_EQ(c.platform.commands[1].line,
            "cmd.exe /c D:\\Tools\\Sync\\bin\\rsync -avz --progress  --partial --port=873   "
            "/cygdrive/c/test test@127.0.0.1::test");
  // The inputs are locked before the settings are read.
  auto lastLock = std::find(c.platform.events.begin(), c.platform.events.end(), "disable 开始同步");
  auto firstRead = std::find(c.platform.events.begin(), c.platform.events.end(), "text 服务端IP");
  EXPECT_LT(lastLock, firstRead);
}

TEST(ClientWindow, EveryTickStartsTheSameTransfer) {
  Client c;
  c.form.checks["用户认证"] = true;
  c.window.OnArmClicked();
  for (int i = 0; i < 3; ++i) {
    c.window.OnScheduleTick();
    c.platform.watches.back()->End(0);
  }
  EXPECT_EQ(c.State(), ScheduleState::Repeating);
  ASSERT_EQ(c.platform.commands.size(), 3u);
  EXPECT_EQ(c.platform.commands[2].line, c.platform.commands[0].line);
  // The password file is written again before each tick's transfer, three times for three ticks.
  EXPECT_EQ(std::count(c.platform.events.begin(), c.platform.events.end(),
                       "write D:\\Tools\\Sync\\rsync.secrets"),
            3);
}

TEST(ClientWindow, CancelRunsItsStepsInOrderFromArmedAndRepeating) {
  // Zero ticks cancels from Armed and two ticks cancels from Repeating; both must give the same
  // steps.
  for (int ticks : {0, 2}) {
    Client c;
    c.window.OnArmClicked();
    for (int i = 0; i < ticks; ++i) c.window.OnScheduleTick();
    c.form.calls.clear();
    c.window.OnCancelClicked();
    Calls expected = Each("enable", kInputs);
    for (const char* step : {"disable 定时同步时间", "enable 定时同步", "disable 取消定时",
                             "show 定时同步", "hide 取消定时", "enable 开始同步"}) {
      expected.push_back(step);
    }
    EXPECT_EQ(c.Changes(), expected) << ticks;
    EXPECT_EQ(c.State(), ScheduleState::Idle) << ticks;
  }
}

TEST(ClientWindow, ArmingAgainReadsTheNewValue) {
  Client c;
  c.window.OnArmClicked();
  c.window.OnCancelClicked();
  c.form.texts["定时同步值"] = "2";
  c.window.OnArmClicked();
  // 2 minutes = 120000 ms, so the second arming read the new value instead of keeping the first
  // interval.
  EXPECT_EQ(c.form.intervals["定时同步时间"], 120000);
}

TEST(ClientWindow, AnUnwritablePasswordFileIsShownAndNothingStarts) {
  Client c;
  c.form.checks["用户认证"] = true;
  c.platform.unwritable.insert("D:\\Tools\\Sync\\rsync.secrets");
  c.window.OnTransferNowClicked();
  EXPECT_TRUE(c.platform.commands.empty());
  ASSERT_EQ(c.form.messages.size(), 1u);
  EXPECT_NE(c.form.messages[0].text.find("rsync.secrets"), std::string::npos);
}

// A tick whose transfer cannot start cancels the schedule with one message, as refused input does:
// every later tick would fail the same way. Ticks that come while the message is open stack no
// more messages.
TEST(ClientWindow, ATickThatCannotStartItsTransferCancelsTheScheduleWithOneMessage) {
  struct Case {
    const char* name;
    void (*prepare)(Client&);
    const char* named;
  } cases[] = {
      {"rsync.secrets unwritable",
       [](Client& c) {
         c.form.checks["用户认证"] = true;
         c.platform.unwritable.insert("D:\\Tools\\Sync\\rsync.secrets");
       },
       "rsync.secrets"},
      {"rsync cannot be started", [](Client& c) { c.platform.failCommands = true; }, "无法启动"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client;
    client.window.OnArmClicked();
    c.prepare(client);
    int nested = 0;
    // Each message shown calls back into a tick, up to three times, standing in for ticks that
    // arrive while the modal box is open; the message count must still be one.
    client.form.onMessage = [&] {
      if (nested++ < 3) client.window.OnScheduleTick();
    };
    client.window.OnScheduleTick();
    ASSERT_EQ(client.form.messages.size(), 1u);
    EXPECT_NE(client.form.messages[0].text.find(c.named), std::string::npos)
        << client.form.messages[0].text;
    EXPECT_NE(client.form.messages[0].text.find("定时同步已取消"), std::string::npos);
    EXPECT_EQ(client.State(), ScheduleState::Idle);
    // The cancel comes before the message.
    const Calls changes = client.Changes();
    const auto message = std::find_if(changes.begin(), changes.end(), [](const std::string& s) {
      return s.rfind("message ", 0) == 0;
    });
    ASSERT_NE(message, changes.begin());
    // The step right before the message is the last cancel step, so the schedule is already Idle
    // when the box opens.
    EXPECT_EQ(*(message - 1), "enable 开始同步");
  }
}

TEST(ClientWindow, FollowsEveryTransferItStartsToItsEnd) {
  enum class Start { Click, Tick };
  struct Case {
    const char* name;
    Start start;
    int status;
    bool told;
    bool closeFirst = false;  // the window closes while the transfer runs
  } cases[] = {
      {"click succeeds", Start::Click, 0, false},
      {"click fails", Start::Click, 5, true},
      {"tick fails", Start::Tick, 23, true},
      {"closed while running", Start::Click, 137, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Client c;
    if (k.start == Start::Tick) {
      c.window.OnArmClicked();
      c.window.OnScheduleTick();
    } else {
      c.window.OnTransferNowClicked();
    }
    ASSERT_EQ(c.platform.watches.size(), 1u);
    // Closing before the end leaves no log line for the status, 137 here, which the log check
    // below expects.
    if (k.closeFirst) c.window.OnClosing();
    c.platform.watches[0]->End(k.status);

    const std::string& log = c.platform.files["D:\\Tools\\Sync\\mirvo-transfers.log"].bytes;
    // The status is searched between tabs so that its digits do not match inside another field.
    EXPECT_EQ(log.find("\t" + std::to_string(k.status) + "\t") != std::string::npos, !k.closeFirst)
        << log;
    // Only failures reach the notifier, with the text DescribeRsyncExit gives for that status; a
    // success and a close stay silent.
    ASSERT_EQ(c.notifier.notices.size(), k.told ? 1u : 0u);
    if (k.told) {
      EXPECT_NE(c.notifier.notices[0].text.find(DescribeRsyncExit(k.status)), std::string::npos);
    }
    // A transfer that ran and failed leaves the schedule as it was.
    EXPECT_EQ(c.State(), k.start == Start::Tick ? ScheduleState::Repeating : ScheduleState::Idle);
    EXPECT_TRUE(c.form.messages.empty()) << "the notifier tells failures, not the window";
  }
}

// Before a transfer with 删除多余文件 the sending side is looked at: the local folder of a push,
// the module of a pull through a hidden listing. Empty or missing: a click asks (否 starts
// nothing), a tick is skipped, logged, and announced once per run of such ticks.
TEST(ClientWindow, AnEmptySendingSideIsAskedAboutOnAClickAndSkippedOnATick) {
  using enum FolderContent;
  // A listing that names only the module's own directory, ".", counts as empty; adding the file
  // line makes it non-empty.
  const std::string listed = "drwxr-xr-x          4,096 2026/12/13 13:07:09 .\n";
  const std::string aFile = "-rw-r--r--              3 2026/12/13 13:07:09 a.txt\n";
  struct Case {
    const char* name;
    bool push, tick, answerYes;
    FolderContent local;  // push: the local folder
    int listingStatus;    // pull: how the listing ended, and what it printed
    std::string listing;
    int transfers, questions, skippedLines;
    const char* said = "";  // in the question or the notice
  } cases[] = {
      {"push, empty, 否", true, false, false, Empty, 0, "", 0, 1, 0,
       "文件夹“test”里的全部文件。仍要同步吗？"},
      {"push, missing, ticks", true, true, true, Missing, 0, "", 0, 0, 2,
       "c:\\test 不存在。这次定时"},
      {"push, has files", true, false, false, HasEntries, 0, "", 1, 0, 0},
      {"push, empty, ticks", true, true, false, Empty, 0, "", 0, 0, 2, "是空的"},
      {"pull, empty module, 否", false, false, false, Empty, 0, listed, 0, 1, 0,
       "目录 c:\\test 中的全部"},
      {"pull, empty module, ticks", false, true, false, Empty, 0, listed, 0, 0, 2,
       "模块“test”是空的"},
      {"pull, module has files, ticks", false, true, false, Empty, 0, listed + aFile, 2, 0, 0},
      {"pull, listing failed", false, false, false, Empty, 5, "@ERROR: auth failed", 1, 0, 0},
  };

  // When the listing itself fails, as with status 5 in the last case, no question is asked and the
  // transfer still starts once.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Client c;
    c.form.checks["删除多余文件"] = true;
    c.form.checks["推送到服务端"] = k.push;
    c.form.answerYes = k.answerYes;
    c.platform.folderContent["c:\\test"] = k.local;
    if (k.tick) c.window.OnArmClicked();
    // Ticked cases run two ticks, so a skip logs two lines but sends one notice.
    for (int i = 0; i < (k.tick ? 2 : 1); ++i) {
      const std::size_t before = c.platform.watches.size();
      k.tick ? c.window.OnScheduleTick() : c.window.OnTransferNowClicked();
      // A pull first starts a hidden listing of the module, ended here with the case's status and
      // error output before anything else runs.
      if (!k.push) {
        ASSERT_EQ(
            c.platform.commands[before].line,
            "cmd.exe /c D:\\Tools\\Sync\\bin\\rsync --list-only --msgs2stderr --contimeout=15 "
            "--timeout=30 --port=873 test@127.0.0.1::test");
        ASSERT_EQ(c.platform.commands[before].mode, WindowMode::Hidden);
        c.platform.watches[before]->errorOutput = k.listing;
        c.platform.watches[before]->End(k.listingStatus);
      }
      // Ends whatever transfer the step started, so the next tick is not blocked as still running.
      for (auto& watch : c.platform.watches) {
        if (!watch->ended) watch->End(0);  // the transfer, before the next tick
      }
    }
    // Transfers are counted by their NormalFocus mode, which leaves out the Hidden listings.
    const auto transfers =
        std::count_if(c.platform.commands.begin(), c.platform.commands.end(),
                      [](auto& run) { return run.mode == WindowMode::NormalFocus; });
    EXPECT_EQ(transfers, k.transfers);
    ASSERT_EQ(c.form.questions.size(), static_cast<std::size_t>(k.questions));
    const std::string& log = c.platform.files["D:\\Tools\\Sync\\mirvo-transfers.log"].bytes;
    std::size_t skipped = 0;
    // Moving one past each match counts every tab-delimited skip marker once.
    for (std::size_t at = 0; (at = log.find("\t跳过\t", at)) != std::string::npos; ++at) ++skipped;
    EXPECT_EQ(skipped, static_cast<std::size_t>(k.skippedLines)) << log;
    EXPECT_EQ(c.notifier.notices.size(), k.skippedLines > 0 ? 1u : 0u) << "once per run";
    const std::string told = k.questions      ? c.form.questions[0].text
                             : k.skippedLines ? c.notifier.notices[0].text
                                              : "";
    EXPECT_NE(told.find(k.said), std::string::npos) << told;
  }
}

TEST(ClientWindow, EachRunOfSkippedTicksIsAnnouncedOnce) {
  Client c;
  c.form.checks["推送到服务端"] = true;
  c.window.OnArmClicked();
  using enum FolderContent;
  // Missing, Missing is one run and one notice; HasEntries ends that run, and the next two Missing
  // start a second, giving two notices.
  for (FolderContent content : {Missing, Missing, HasEntries, Missing, Missing}) {
    c.platform.folderContent["c:\\test"] = content;
    c.window.OnScheduleTick();
    for (auto& watch : c.platform.watches) {
      if (!watch->ended) watch->End(0);
    }
  }
  EXPECT_EQ(c.notifier.notices.size(), 2u);
}

TEST(ClientWindow, NothingStartsWhileTheLastTransferStillRuns) {
  Client c;
  c.window.OnTransferNowClicked();
  c.window.OnTransferNowClicked();
  ASSERT_EQ(c.form.messages.size(), 1u);
  EXPECT_NE(c.form.messages[0].text.find("上一次同步还没有结束"), std::string::npos);
  c.window.OnArmClicked();
  for (int i = 0; i < 3; ++i) c.window.OnScheduleTick();
  // The three ticks started nothing while the first transfer ran, and wrote a single log line
  // between them.
  EXPECT_EQ(c.platform.commands.size(), 1u);
  const std::string& log = c.platform.files["D:\\Tools\\Sync\\mirvo-transfers.log"].bytes;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one line per run of such ticks";
  // Once the first transfer ends, the next tick starts a transfer again.
  c.platform.watches[0]->End(0);
  c.window.OnScheduleTick();
  EXPECT_EQ(c.platform.commands.size(), 2u);
}

// A pull with 删除多余文件 deletes what the module lacks: never into a root, the home folder, or
// the folder that holds MIRVO, however it is spelt or reached.
TEST(ClientWindow, APullThatWouldMirrorIntoMirvosOwnPlaceIsRefused) {
  // The program sits under D:\Tools\Sync, as its rsync path in kPull shows, so bin\.. resolves to
  // that folder, the E: path links to its parent, and D:\Tools\Sync2, which only shares the text
  // prefix, is allowed.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\", "是磁盘的根目录"},
      {"c:\\users\\张三\\", "是用户的主文件夹"},
      {"D:\\Tools\\Sync\\bin\\..", "是 MIRVO 的程序文件夹"},
      {"E:\\同步", "包含 MIRVO 的程序文件夹"},  // a link to D:\Tools
      {"D:\\Tools\\Sync2", nullptr},
  };
  for (const auto& [local, why] : cases) {
    Client c;
    c.platform.links["E:\\同步"] = "D:\\Tools";
    c.form.texts["目的目录"] = local;
    c.form.checks["删除多余文件"] = true;
    c.window.OnArmClicked();
    // A refused folder stops the arming and leaves the schedule Idle.
    EXPECT_EQ(c.State(), why ? ScheduleState::Idle : ScheduleState::Armed) << local;
    const std::string said = c.form.messages.empty() ? "" : c.form.messages[0].text;
    // The message must begin with the folder exactly as typed, followed by the reason.
    EXPECT_EQ(said.find("本地目录 " + std::string(local) + " " + (why ? why : "")) == 0,
              why != nullptr)
        << said;
  }
}

}  // namespace
}  // namespace mirvo
