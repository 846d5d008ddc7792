/*
 * Drives ServerWindow by calling its click and timer-tick handlers on a FakeForm opened from the
 * server layout and a FakePlatform that records file writes, commands and daemon watches. Form
 * calls are logged into the platform's event list, so a test can compare one ordered trace of
 * locks, reads, writes and runs. The tests cover the start path: lock the inputs, read them, write
 * the configuration and secrets, run the daemon hidden, and arm the start check. They also cover
 * the twenty-tick start check, the stop path with its bounded stop check, and each way a start or
 * stop can fail.
 */
#include "daemon/server_window.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "daemon/daemon_command.h"
#include "support/fake_form.h"
#include "support/fake_platform.h"

namespace mirvo {
namespace {

using testing::FakeForm;
using testing::FakePlatform;
using Calls = std::vector<std::string>;

// The input controls in the order the window disables, reads and re-enables them. Several expected
// traces are built from this list with Each, so its order is part of what is checked.
const Calls kInputs = {"共享路径", "共享名",   "端口号", "限速", "限速值",
                       "只读模式", "用户认证", "用户名", "密码"};
// The line for the layout's default inputs in the platform folder D:\Tools\Sync. The gap of spaces
// after --port=873 is where --bwlimit sits when limiting is on.
const char kDefaultCommand[] =
    "cmd.exe /c D:\\Tools\\Sync\\bin\\rsync --config=/cygdrive/D/Tools/Sync/rsyncd.conf "
    "--port=873    --daemon --no-detach";

struct Server {
  FakeForm form = FakeForm::FromLayout(layout::ServerLayout());
  FakePlatform platform;
  // The window is declared after form and platform, so both exist when it is constructed from
  // them.
  ServerWindow window{form, platform};
  Calls log;  // form calls and platform events together, in order

  // Pointing the form's log at platform.events puts form calls and platform events into one list,
  // in the order they happen.
  Server() { form.log = &platform.events; }

  ServerState State() const { return window.State(); }

  // Keeps only the calls that change what the user sees or a timer, and drops reads. A trace built
  // from it therefore does not depend on how the inputs are read.
  Calls Changes() const {
    return form.CallsStartingWith({"enable ", "disable ", "interval ", "message "});
  }
};

// Each("enable", {"a", "b"}) gives {"enable a", "enable b"}.
Calls Each(const std::string& verb, const Calls& names) {
  Calls calls;
  for (const std::string& name : names) calls.push_back(verb + " " + name);
  return calls;
}

Calls Join(std::initializer_list<Calls> parts) {
  Calls joined;
  for (const Calls& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// The fake the window tests stand on: it opens as the layout says and fails a test on a name or
// a call the window does not have.
TEST(FakeForm, OpensAsTheLayoutSaysAndFailsOnWhatTheWindowDoesNotHave) {
  FakeForm form = FakeForm::FromLayout(layout::ServerLayout());
  EXPECT_EQ(form.Text("共享路径"), "c:\\test");
  EXPECT_EQ(form.Text("端口号"), "873");
  EXPECT_TRUE(form.Checked("只读模式"));
  EXPECT_FALSE(form.Checked("限速"));
  // From the layout, only 启动服务 starts enabled. The 启动检查 timer starts off, hidden and at 500, and a
  // start later sets it to 100.
  EXPECT_TRUE(form.enabled.at("启动服务"));
  EXPECT_FALSE(form.enabled.at("停止服务"));
  EXPECT_FALSE(form.enabled.at("启动检查"));
  EXPECT_FALSE(form.visible.at("启动检查"));
  EXPECT_EQ(form.intervals.at("启动检查"), 500);
  form.SetVisible("Label1", false);  // labels are controls too

  struct Case {
    const char* failure;
    std::function<void(FakeForm&)> call;
  } cases[] = {
      {"no text box 启动服务", [](FakeForm& f) { f.Text("启动服务"); }},
      {"no text box Label1", [](FakeForm& f) { f.Text("Label1"); }},
      {"no text box 共享目录", [](FakeForm& f) { f.Text("共享目录"); }},
      {"no check box 共享名", [](FakeForm& f) { f.Checked("共享名"); }},
      {"no control 停止", [](FakeForm& f) { f.SetEnabled("停止", true); }},
      {"no control 启动", [](FakeForm& f) { f.SetVisible("启动", true); }},
      {"no control 定时同步时间", [](FakeForm& f) { f.SetTimerInterval("定时同步时间", 1); }},
      {"no timer 启动服务", [](FakeForm& f) { f.SetTimerInterval("启动服务", 1); }},
  };
  for (const Case& c : cases) {
    // EXPECT_NONFATAL_FAILURE passes only if the call records exactly one non-fatal failure whose
    // text contains the case's string. Each case thus proves the fake rejects a name of the wrong
    // kind or one the layout lacks.
    EXPECT_NONFATAL_FAILURE(c.call(form), c.failure);
  }
}

TEST(ServerWindow, StartRunsTheStepsInOrderAndEndsStarting) {
  Server s;
  s.window.OnStartClicked();
  // Every input is locked before any is read, and each is read once in kInputs order. The
  // configuration is written before the secrets and again after them. Only after the daemon runs
  // are the buttons swapped and the start check set to 100 and enabled.
  EXPECT_EQ(s.platform.events,
            Join({Each("disable", kInputs),
                  {"text 共享路径", "text 共享名", "text 端口号", "checked 限速", "text 限速值",
                   "checked 只读模式", "checked 用户认证", "text 用户名", "text 密码",
                   "write D:\\Tools\\Sync\\rsyncd.conf", "write D:\\Tools\\Sync\\rsyncd.secrets",
                   "write D:\\Tools\\Sync\\rsyncd.conf",  // the UTF-8 rewrite
                   std::string("run hidden ") + kDefaultCommand, "disable 启动服务",
                   "enable 停止服务", "interval 启动检查 100", "enable 启动检查"}}));
  EXPECT_EQ(s.State(), ServerState::Starting);
  // The layout's defaults are read-only without authentication, so no question is asked and no
  // message is shown.
  EXPECT_TRUE(s.form.messages.empty());
}

TEST(ServerWindow, CommandFollowsTheInputsAtTheClick) {
  struct Case {
    bool limit;
    std::string limitText;
    std::string command;
  } cases[] = {
      {true, "2000",
       "cmd.exe /c D:\\Tools\\Sync\\bin\\rsync --config=/cygdrive/D/Tools/Sync/rsyncd.conf "
       "--port=873   --bwlimit=2000  --daemon --no-detach"},
      {false, "555", kDefaultCommand},
  };
  // With 限速 unchecked, the 限速值 text "555" is ignored and the default line is run.
  for (const Case& c : cases) {
    Server s;
    s.form.checks["限速"] = c.limit;
    s.form.texts["限速值"] = c.limitText;
    s.window.OnStartClicked();
    ASSERT_EQ(s.platform.commands.size(), 1u);
    EXPECT_EQ(s.platform.commands[0].line, c.command);
    EXPECT_EQ(s.platform.commands[0].mode, WindowMode::Hidden);
  }
}

// A share anyone may change, or one with the default password, starts only after 是; 否 writes
// nothing, starts nothing, and unlocks the inputs again.
TEST(ServerWindow, AnOpenDoorIsAskedAboutFirstAndStartsOnlyOnYes) {
  struct Case {
    bool readOnly, authenticate;
    const char *password, *asked;  // asked: empty when no question comes
    bool yes;
  } cases[] = {
      {true, false, "504182", "", false},  // the default start
      {false, true, "另一个密码", "", false},
      {false, false, "504182", "可以修改和删除共享文件夹 c:\\test 中的文件", false},
      {false, false, "504182", "都没有勾选", true},
      {true, true, "504182", "是 MIRVO 的默认密码", false},
  };
  for (const Case& k : cases) {
    Server s;
    s.form.checks["只读模式"] = k.readOnly;
    s.form.checks["用户认证"] = k.authenticate;
    s.form.texts["密码"] = k.password;
    s.form.answerYes = k.yes;
    s.window.OnStartClicked();
    const std::string asked = s.form.questions.empty() ? "" : s.form.questions[0].text;
    EXPECT_EQ(asked.find(k.asked) != std::string::npos, !asked.empty() || !*k.asked) << asked;
    // A start goes ahead when no question is expected or the answer is 是. It then writes two files
    // and runs one command, hence 3; otherwise it writes and runs nothing.
    const bool started = !*k.asked || k.yes;
    EXPECT_EQ(s.platform.files.size() + s.platform.commands.size(), started ? 3u : 0u) << k.asked;
    EXPECT_EQ(s.State(), started ? ServerState::Starting : ServerState::Stopped);
  }
}

TEST(ServerWindow, ConfigurationNotFoundAfterWritingEndsQuietlyInStartAborted) {
  Server s;
  // The configuration is written but then not found, so the window gives up before running
  // anything.
  s.platform.vanishAfterWrite.insert("D:\\Tools\\Sync\\rsyncd.conf");
  s.window.OnStartClicked();
  EXPECT_EQ(s.State(), ServerState::StartAborted);
  EXPECT_TRUE(s.platform.commands.empty());
  EXPECT_TRUE(s.form.messages.empty());
  // Only the locks appear: no message and no button swap, and the inputs stay disabled in
  // StartAborted.
  EXPECT_EQ(s.Changes(), Each("disable", kInputs));

  // Another start, with the values the disabled inputs still hold.
  s.platform.vanishAfterWrite.clear();
  // A click from StartAborted starts normally, reading the values the disabled inputs still hold.
  s.window.OnStartClicked();
  EXPECT_EQ(s.State(), ServerState::Starting);
  ASSERT_EQ(s.platform.commands.size(), 1u);
  EXPECT_EQ(s.platform.commands[0].line, kDefaultCommand);
}

TEST(ServerWindow, StopEndsItsOwnDaemonWaitsUntilItIsGoneThenUnlocksInOrder) {
  Server s;
  s.window.OnStartClicked();
  s.platform.events.clear();
  s.window.OnStopClicked();
  // No command is started: the stop goes to this window's daemon, and to nothing else.
  EXPECT_EQ(s.platform.watches[0]->stops, 1);
  EXPECT_EQ(s.platform.events, Calls({"disable 停止服务", "disable 启动检查",
                                      "interval 停止检查 100", "enable 停止检查"}));
  EXPECT_EQ(s.State(), ServerState::Stopping);
  s.platform.watches[0]->leftBehind = true;  // a connection's child still ends
  s.platform.watches[0]->End(143);           // the stop check, not the daemon's end, decides
  s.platform.events.clear();
  // While something is left behind, each tick keeps the state Stopping and shows nothing.
  s.window.OnStopCheckTick();
  EXPECT_EQ(s.State(), ServerState::Stopping);
  EXPECT_TRUE(s.form.messages.empty());
  s.platform.watches[0]->leftBehind = false;
  s.platform.events.clear();
  // Once nothing is left, the tick turns its timer off, swaps the buttons back, and then unlocks
  // the inputs in kInputs order.
  s.window.OnStopCheckTick();
  EXPECT_EQ(s.platform.events, Join({{"disable 停止检查", "enable 启动服务", "disable 停止服务"},
                                     Each("enable", kInputs)}));
  EXPECT_EQ(s.State(), ServerState::Stopped);
  // Stopping keeps the inputs' text and the written configuration as they were.
  EXPECT_EQ(s.form.texts["共享名"], "test");
  EXPECT_TRUE(s.platform.files.count("D:\\Tools\\Sync\\rsyncd.conf"));
  EXPECT_TRUE(s.form.messages.empty());
  EXPECT_EQ(s.platform.commands.size(), 1u) << "only the daemon was ever started";
}

// The stop waits for every sign of the daemon, one tick at a time, for at most 50 ticks (5 s).
TEST(ServerWindow, TheStopWaitsForTheDaemonItsChildrenAndThePortWithinItsBound) {
  struct Case {
    const char* name;
    bool daemonEnds;
    bool childStays;
    bool portStays;
    int goneAfterTicks;  // the sign clears after this many ticks; 0: never
    ServerState state;
    int messages;
    const char* named;  // what the message says is left
  } cases[] = {
      {"a child lingers for 3 ticks", true, true, false, 3, ServerState::Stopped, 0, ""},
      {"port accepts for 49 ticks", true, false, true, 49, ServerState::Stopped, 0, ""},
      {"the daemon never ends", false, false, false, 0, ServerState::Running, 1, "rsync.exe 仍在"},
      {"a child outlives the bound", true, true, false, 0, ServerState::Running, 1,
       "rsync.exe 仍在"},
      {"port still accepts after 5 s", true, false, true, 0, ServerState::Running, 1,
       "端口 873 仍在监听"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Server s;
    s.window.OnStartClicked();
    // Twenty ticks run the start check to its end, so the daemon is Running when the stop comes.
    for (int tick = 0; tick < 20; ++tick) s.window.OnStartCheckTick();  // past the start check
    s.window.OnStopClicked();
    s.platform.watches[0]->ended = c.daemonEnds;
    s.platform.watches[0]->leftBehind = c.childStays;
    if (c.portStays) s.platform.acceptingPorts.insert(873);
    int ticks = 0;
    // The loop ends when the window disables 停止检查. The cap of 100 keeps a window that never gives
    // up from hanging the test, and the 50-tick bound is asserted separately.
    while (s.form.enabled["停止检查"] && ticks < 100) {
      ++ticks;
      // A value of 49 clears the port on tick 49, one tick before the bound, so that stop still
      // succeeds. A value of 0 never matches because ticks start at 1.
      if (ticks == c.goneAfterTicks) {
        s.platform.watches[0]->leftBehind = false;
        s.platform.acceptingPorts.clear();
      }
      EXPECT_FALSE(s.form.enabled["启动服务"]) << "no start while the stop waits";
      s.window.OnStopCheckTick();
    }
    // Hitting the bound returns to Running with one message naming what is left, not to Stopped.
    EXPECT_EQ(s.State(), c.state);
    EXPECT_LE(ticks, 50);
    ASSERT_EQ(s.form.messages.size(), static_cast<std::size_t>(c.messages));
    if (c.messages == 1) {
      EXPECT_EQ(ticks, 50);
      EXPECT_NE(s.form.messages[0].text.find("5 秒内没有结束"), std::string::npos);
      EXPECT_NE(s.form.messages[0].text.find(c.named), std::string::npos)
          << s.form.messages[0].text;
      // 停止服务 can be tried again; meanwhile no timer runs.
      EXPECT_FALSE(s.form.enabled["启动检查"]);
      // A second stop click sends another stop to the same watch, which makes stops 2.
      s.window.OnStopClicked();
      EXPECT_EQ(s.State(), ServerState::Stopping);
      EXPECT_EQ(s.platform.watches[0]->stops, 2);
    }
  }
}

TEST(ServerWindow, RestartWritesTheNewShareNameWithTheSameCommand) {
  Server s;
  s.window.OnStartClicked();
  s.window.OnStopClicked();
  s.form.texts["共享名"] = "photos";
  s.window.OnStartClicked();
  ASSERT_EQ(s.platform.commands.size(), 2u);
  // The command line does not depend on the share name; only the configuration's section header
  // changes, here to [photos] with a CRLF ending.
  EXPECT_EQ(s.platform.commands[1].line, s.platform.commands[0].line);
  EXPECT_NE(s.platform.files["D:\\Tools\\Sync\\rsyncd.conf"].bytes.find("[photos]\r\n"),
            std::string::npos);
}

TEST(ServerWindow, AStartThatCannotProceedSaysWhyAndReturnsToStopped) {
  struct Case {
    const char* name;
    void (*prepare)(Server&);
    const char* named;  // the file or field the message names
  } cases[] = {
      {"configuration unwritable",
       [](Server& s) { s.platform.unwritable.insert("D:\\Tools\\Sync\\rsyncd.conf"); },
       "rsyncd.conf"},
      {"secrets unwritable",
       [](Server& s) { s.platform.unwritable.insert("D:\\Tools\\Sync\\rsyncd.secrets"); },
       "rsyncd.secrets"},
      {"share path outside the code page", [](Server& s) { s.form.texts["共享路径"] = "d:\\😀"; },
       "共享目录"},
      {"password outside the code page",
       [](Server& s) {
         s.form.checks["用户认证"] = true;
         s.form.texts["密码"] = "\xF0\xA0\x80\x80";
       },
       "密码"},
      {"interpreter cannot start", [](Server& s) { s.platform.failCommands = true; }, "rsync"},
  };
  for (const Case& c : cases) {
    Server s;
    c.prepare(s);
    s.window.OnStartClicked();
    ASSERT_EQ(s.form.messages.size(), 1u) << c.name;
    EXPECT_EQ(s.form.messages[0].title, "注意：");
    EXPECT_NE(s.form.messages[0].text.find(c.named), std::string::npos)
        << c.name << ": " << s.form.messages[0].text;
    EXPECT_EQ(s.State(), ServerState::Stopped) << c.name;
    EXPECT_FALSE(s.form.enabled["启动检查"]) << c.name;
    // The message comes first, then the inputs are unlocked in their order.
    Calls changes = s.Changes();
    // The last 12 changes are 1 message, 2 button changes and the 9 inputs being enabled, so the
    // tail begins at the message.
    Calls tail(changes.end() - 12, changes.end());
    EXPECT_EQ(tail[0].rfind("message 注意：", 0), 0u) << c.name;
    EXPECT_EQ(Calls(tail.begin() + 1, tail.end()),
              Join({{"enable 启动服务", "disable 停止服务"}, Each("enable", kInputs)}));
    // The interpreter case is left out of the no-command check, since a run was attempted there.
    if (!s.platform.failCommands) {
      EXPECT_TRUE(s.platform.commands.empty()) << c.name;
    }
  }
}

TEST(ServerWindow, ADaemonThatEndsInItsFirstTwoSecondsIsReportedWithRsyncsWords) {
  struct Case {
    int endsAtTick;
    std::string errorOutput;
    const char* shown;
  } cases[] = {
      {1, "rsync: [Receiver] failed to bind: Address already in use\n", "Address already in use"},
      {20, "rsync error: error in socket IO (code 10)\n", "code 10"},
      {5, "", "立即退出"},
  };
  for (const Case& c : cases) {
    Server s;
    s.window.OnStartClicked();
    ASSERT_EQ(s.platform.watches.size(), 1u);
    // Ticks 1 to endsAtTick-1 pass with the daemon alive, and the next tick sees it ended. With
    // endsAtTick 20 that is the twentieth tick, so the last start-check tick still reports a
    // failed start.
    for (int tick = 1; tick < c.endsAtTick; ++tick) s.window.OnStartCheckTick();
    EXPECT_EQ(s.State(), ServerState::Starting);
    EXPECT_TRUE(s.form.messages.empty());
    s.platform.watches[0]->ended = true;
    s.platform.watches[0]->exitStatus = 10;
    s.platform.watches[0]->errorOutput = c.errorOutput;
    // Clearing the calls makes Changes().front() the first change of the failing tick, which must
    // be the start check being turned off.
    s.form.calls.clear();
    s.window.OnStartCheckTick();
    ASSERT_EQ(s.form.messages.size(), 1u);
    EXPECT_NE(s.form.messages[0].text.find(c.shown), std::string::npos) << s.form.messages[0].text;
    EXPECT_EQ(s.State(), ServerState::Stopped);
    EXPECT_EQ(s.Changes().front(), "disable 启动检查");
    EXPECT_FALSE(s.form.enabled["启动检查"]);
  }
}

TEST(ServerWindow, AfterTwentyChecksNoTimerRunsAndTheDaemonsEndArrivesAsAnEvent) {
  Server s;
  s.window.OnStartClicked();
  for (int tick = 1; tick < 20; ++tick) s.window.OnStartCheckTick();
  EXPECT_TRUE(s.platform.watches[0]->capturing);
  s.form.calls.clear();
  // After 19 ticks the output is still captured. The twentieth tick stops capturing, enables 停止服务
  // and turns the timer off, entering Running.
  s.window.OnStartCheckTick();
  // Its output is no longer kept, and nothing ticks while it runs.
  EXPECT_FALSE(s.platform.watches[0]->capturing);
  EXPECT_EQ(s.Changes(), Calls({"enable 停止服务", "disable 启动检查"}));
  EXPECT_EQ(s.State(), ServerState::Running);
  EXPECT_TRUE(s.form.messages.empty());

  // Killed from outside: one message with its reason, then Stopped.
  s.platform.watches[0]->End(128 + 9);
  ASSERT_EQ(s.form.messages.size(), 1u);
  EXPECT_NE(s.form.messages[0].text.find("意外结束"), std::string::npos) << s.form.messages[0].text;
  EXPECT_EQ(s.State(), ServerState::Stopped);
  EXPECT_FALSE(s.form.enabled["启动检查"]);
  // And a new start works.
  s.window.OnStartClicked();
  EXPECT_EQ(s.State(), ServerState::Starting);
  // The new start sets the start check back to 100.
  EXPECT_EQ(s.form.intervals["启动检查"], 100);
}

TEST(ServerWindow, AStoppedDaemonsEndToldLateIsNotTheNextOnes) {
  Server s;
  s.window.OnStartClicked();
  s.window.OnStopClicked();
  s.platform.watches[0]->ended = true;  // gone, its end not yet told
  s.window.OnStopCheckTick();
  s.window.OnStartClicked();
  // This end belongs to the first daemon's watch and is told only after the second start. The
  // window ignores it: the state stays Starting and no message appears.
  s.platform.watches[0]->End(143);
  EXPECT_EQ(s.State(), ServerState::Starting);
  EXPECT_TRUE(s.form.messages.empty());
}

TEST(ServerWindow, AStopThatFailsKeepsRunning) {
  Server s;
  s.window.OnStartClicked();
  for (int tick = 0; tick < 20; ++tick) s.window.OnStartCheckTick();
  // stopError makes the stop request fail, so the window shows one message and stays Running
  // instead of entering Stopping.
  s.platform.watches[0]->stopError = "无法结束进程：测试";
  s.window.OnStopClicked();
  EXPECT_EQ(s.State(), ServerState::Running);
  ASSERT_EQ(s.form.messages.size(), 1u);
  EXPECT_NE(s.form.messages[0].text.find("无法停止"), std::string::npos);
}

}  // namespace
}  // namespace mirvo
