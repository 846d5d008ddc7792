/*
 * Tests TransferFollower, which is handed each started transfer's watch and, when that watch ends,
 * appends a tab-separated line to mirvo-transfers.log and may raise a notice through the notifier.
 * A failure is announced once until the same route succeeds or its message changes; closed
 * consoles, abandoned transfers and successes raise nothing. Before the log would pass
 * kTransferLogBound it is moved to the .1 file, and a log that cannot be written is told once
 * until a write succeeds again. Client wires one fake platform and one recording notifier to a
 * single follower.
 */
#include "client/transfer_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "foundation/rsync_exit.h"
#include "support/fake_platform.h"
#include "support/recording_notifier.h"
#include "support/tiny_pe.h"

namespace mirvo {
namespace {

using testing::FakePlatform;
using testing::FakeWatch;
using testing::Notice;
using testing::RecordingNotifier;
using Lines = std::vector<std::string>;

const std::string kLog = "D:\\Tools\\Sync\\mirvo-transfers.log";
const std::string kOlderLog = "D:\\Tools\\Sync\\mirvo-transfers.log.1";

// Tests never leave loopback.
const TransferSettings kPull = {.ServerAddress = "127.0.0.1", .LocalFolder = "d:\\数据"};
const TransferSettings kPush = {.ServerAddress = "127.0.0.1",
                                .Module = "备份",
                                .LocalFolder = "d:\\数据",
                                .PushToServer = true,
                                .Authenticate = true,
                                .UserName = "alice",
                                .Password = "s3cret"};

// Members are built in declaration order, so platform and notifier exist before the follower is
// given references to them; moving follower above them would hand it unconstructed objects.
struct Client {
  FakePlatform platform;
  RecordingNotifier notifier;
  TransferFollower follower{platform, notifier};

  // Returns the fresh watch so the test decides when, and with which status, the transfer ends.
  std::shared_ptr<FakeWatch> Start(const TransferSettings& settings) {
    auto watch = std::make_shared<FakeWatch>();
    follower.Follow(watch, settings);
    return watch;
  }
  // One transfer from start to end.
  void RunToEnd(const TransferSettings& settings, int status) { Start(settings)->End(status); }
  // Every line must end in CR LF; a trailing piece without it is flagged and dropped. A missing
  // log gives no lines.
  Lines LogLines() const {
    Lines lines;
    auto it = platform.files.find(kLog);
    if (it == platform.files.end()) return lines;
    const std::string& text = it->second.bytes;
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "a line without CR LF";
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
};

// Fields are time, direction word, local folder, remote, status and meaning. Each tab, CR and LF
// inside the folder becomes one space, so c:\a, tab, b, CR LF, c is written c:\a b  c and the line
// keeps its six fields. Status 0 reads 成功, and an unknown 99 gets a generic text carrying the
// number.
TEST(TransferLogLine, HoldsTimeDirectionFolderRemoteStatusAndMeaningButNoPassword) {
  struct Case {
    TransferSettings settings;
    int status;
    std::string line;
  } cases[] = {
      {kPull, 0, "T\t拉取\td:\\数据\ttest@127.0.0.1::test\t0\t成功\r\n"},
      {kPush, 5, "T\t推送\td:\\数据\talice@127.0.0.1::备份\t5\t" + RsyncExitMeaning(5) + "\r\n"},
      {{.ServerAddress = "127.0.0.1", .LocalFolder = "c:\\a\tb\r\nc"},
       99,
       "T\t拉取\tc:\\a b  c\ttest@127.0.0.1::test\t99\t退出状态 99\r\n"},
  };
  for (const Case& c : cases) {
    std::string line = TransferLogLine("T", c.settings, c.status);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.find(c.settings.Password), std::string::npos);
  }
}

// Push and pull are tracked apart: a success re-arms only its own route, a new status is announced
// at once, and a closed console is logged but neither announced nor re-arming.
TEST(TransferFollower, LogsEveryEndAndAnnouncesEachFailureOnceUntilASuccess) {
  struct Step {
    const TransferSettings* settings;
    int status;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> announced;  // the statuses announced, in order
  } cases[] = {
      {"same failure ten times", std::vector<Step>(10, Step{&kPull, 5}), {5}},
      {"success in between re-arms", {{&kPull, 5}, {&kPull, 5}, {&kPull, 0}, {&kPull, 5}}, {5, 5}},
      {"another failure", {{&kPull, 5}, {&kPull, 23}, {&kPull, 23}, {&kPull, 5}}, {5, 23, 5}},
      {"another route", {{&kPull, 10}, {&kPush, 10}, {&kPull, 10}}, {10, 10}},
      {"success elsewhere does not re-arm", {{&kPull, 10}, {&kPush, 0}, {&kPull, 10}}, {10}},
      // The user closed the window (Windows, then POSIX) and read rsync's words there.
      {"window closed", {{&kPull, kClosedConsoleStatus}, {&kPull, 129}}, {}},
      {"window closed between failures", {{&kPull, 5}, {&kPull, 129}, {&kPull, 5}}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client;
    for (const Step& step : c.steps) client.RunToEnd(*step.settings, step.status);

    Lines lines = client.LogLines();
    // Every end is logged, announced or not.
    ASSERT_EQ(lines.size(), c.steps.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string expected =
          TransferLogLine(client.platform.timestamp, *c.steps[i].settings, c.steps[i].status);
      EXPECT_EQ(lines[i] + "\r\n", expected);
    }
    ASSERT_EQ(client.notifier.notices.size(), c.announced.size());
    for (std::size_t i = 0; i < c.announced.size(); ++i) {
      const Notice& notice = client.notifier.notices[i];
      EXPECT_EQ(notice.title, "MIRVO客户端");
      EXPECT_NE(notice.text.find(DescribeRsyncExit(c.announced[i])), std::string::npos)
          << notice.text;
    }
  }
}

// This status is written in hex. The notice repeats said with index 10, the tab just after the ten
// characters of 0xC0000135, turned into a full-width colon.
TEST(TransferFollower, ARsyncThatCouldNotLoadIsExplainedInTheLogAndTheBalloonWithItsStatusInHex) {
  Client client;
  client.RunToEnd(kPush, kDllNotFoundStatus);
  std::string said =
      "0xC0000135\t找不到 rsync 需要的某个 DLL。请把 Cygwin 的 bin 文件夹中 rsync.exe 需要的 DLL "
      "全部复制到 D:\\Tools\\Sync\\bin。";
  EXPECT_TRUE(client.LogLines().at(0).ends_with("\t" + said)) << client.LogLines()[0];
  ASSERT_EQ(client.notifier.notices.size(), 1u);
  EXPECT_EQ(client.notifier.notices[0].text,
            "推送失败：模块“备份”，服务端 127.0.0.1\r\n退出状态 " + said.replace(10, 1, "："));
}

// The same status with other DLLs missing says something new: it is announced again.
TEST(TransferFollower, TheSameStatusIsAnnouncedAgainWhenItsMessageDiffers) {
  Client client;
  const std::string bin = "D:\\Tools\\Sync\\bin\\";
  // The executable imports two absent DLLs. The second end repeats the first's text and stays
  // silent; once cygz.dll exists the third end names only cyglz4-1.dll, a new text that is
  // announced though the status is unchanged.
  client.platform.files[bin + "rsync.exe"] = {testing::TinyPe(64, {"cygz.dll", "cyglz4-1.dll"})};
  client.RunToEnd(kPush, kDllNotFoundStatus);
  client.RunToEnd(kPush, kDllNotFoundStatus);
  client.platform.files[bin + "cygz.dll"] = {testing::TinyPe(64, {})};
  client.RunToEnd(kPush, kDllNotFoundStatus);
  ASSERT_EQ(client.notifier.notices.size(), 2u);
  EXPECT_NE(client.notifier.notices[0].text.find("cygz.dll、cyglz4-1.dll。"), std::string::npos);
  EXPECT_NE(client.notifier.notices[1].text.find("需要的 cyglz4-1.dll。"), std::string::npos);
}

TEST(TransferFollower, AFailureNamesDirectionModuleServerStatusAndMeaning) {
  Client client;
  client.RunToEnd(kPush, 5);
  ASSERT_EQ(client.notifier.notices.size(), 1u);
  EXPECT_EQ(client.notifier.notices[0].text,
            "推送失败：模块“备份”，服务端 127.0.0.1\r\n退出状态 5：" + RsyncExitMeaning(5));
  EXPECT_EQ(client.notifier.notices[0].text.find("s3cret"), std::string::npos);
}

// Nothing is told before its end, and each end is told with its own transfer's status.
TEST(TransferFollower, EachTransferIsLoggedAtItsOwnEnd) {
  Client client;
  std::vector<std::shared_ptr<FakeWatch>> watches;
  for (int i = 0; i < 4; ++i) watches.push_back(client.Start(kPull));
  EXPECT_TRUE(client.LogLines().empty());
  const int order[] = {2, 0, 3, 1};
  // Statuses 13, 11, 14 and 12 end in the order 2, 0, 3, 1; log lines follow that end order, each
  // with its own status.
  for (int i : order) watches[i]->End(11 + i);
  Lines lines = client.LogLines();
  ASSERT_EQ(lines.size(), 4u);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k] + "\r\n", TransferLogLine(client.platform.timestamp, kPull, 11 + order[k]));
  }
}

// A job the system refused is said once in the log, before the first end it came with.
TEST(TransferFollower, ACaveatOfHowTransfersStartIsLoggedOnce) {
  Client client;
  for (int i = 0; i < 2; ++i) {
    std::shared_ptr<FakeWatch> watch = client.Start(kPull);
    watch->caveat = "系统拒绝为 rsync 建立作业对象";
    watch->End(0);
  }
  const Lines lines = client.LogLines();
  // Both watches carry the same caveat, yet there are three lines: the caveat, written before the
  // first end, then the two ends.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0] + "\r\n",
            CaveatLogLine(client.platform.timestamp, kPull, "系统拒绝为 rsync 建立作业对象"));
  EXPECT_NE(lines[0].find("\t注意\t系统拒绝"), std::string::npos);
}

TEST(TransferFollower, AbandonedTransfersAreNeitherLoggedNorAnnounced) {
  Client client;
  std::shared_ptr<FakeWatch> watch = client.Start(kPull);
  client.follower.Abandon();
  // 137 arrives after Abandon, so it is dropped.
  watch->End(128 + 9);
  EXPECT_TRUE(client.LogLines().empty());
  EXPECT_TRUE(client.notifier.notices.empty());
}

// A message box runs its own loop, in which another transfer's end may be told.
TEST(TransferFollower, AnotherEndToldWhileAFailureIsShownIsLoggedOnceEach) {
  Client client;
  std::shared_ptr<FakeWatch> watch = client.Start(kPull);
  std::shared_ptr<FakeWatch> other = client.Start(kPush);
  // The notifier ends the other transfer while showing the failure. The failure's line is first in
  // the log, so logging precedes showing, and the nested end is logged once after it.
  client.notifier.whileShowing = [&other] { other->End(0); };
  watch->End(23);
  EXPECT_EQ(client.notifier.notices.size(), 1u);
  Lines lines = client.LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0] + "\r\n", TransferLogLine(client.platform.timestamp, kPull, 23));
  EXPECT_EQ(lines[1] + "\r\n", TransferLogLine(client.platform.timestamp, kPush, 0));
}

TEST(TransferFollower, RotatesTheLogBeforeItWouldPassOneMebibyte) {
  // line is the size of one entry. An existing log plus the entry may reach kTransferLogBound
  // exactly; one byte more moves the old content into the .1 file, replacing older, and leaves the
  // log holding the new entry alone.
  const std::size_t line = TransferLogLine(FakePlatform().timestamp, kPull, 0).size();
  struct Case {
    std::size_t existing;
    bool rotated;
  } cases[] = {
      {0, false},
      {100, false},
      {kTransferLogBound - line, false},  // exactly at the bound
      {kTransferLogBound - line + 1, true},
      {kTransferLogBound + 5000, true},  // grown by an earlier build or by hand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    Client client;
    client.platform.files[kOlderLog].bytes = "older";
    if (c.existing > 0) client.platform.files[kLog].bytes = std::string(c.existing, 'x');
    client.RunToEnd(kPull, 0);
    const std::string& log = client.platform.files[kLog].bytes;
    if (c.rotated) {
      EXPECT_EQ(log.size(), line);
      EXPECT_EQ(client.platform.files[kOlderLog].bytes, std::string(c.existing, 'x'));
    } else {
      EXPECT_EQ(log.size(), c.existing + line);
      EXPECT_EQ(client.platform.files[kOlderLog].bytes, "older");
    }
    EXPECT_TRUE(client.notifier.notices.empty());
  }
}

TEST(TransferFollower, ALogThatCannotBeWrittenIsToldOnceAndStopsNothing) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> breakLog;
    std::size_t linesKept;  // of three transfers
  } cases[] = {
      {"unwritable", [](FakePlatform& p) { p.unwritable.insert(kLog); }, 0},
      {"size unknown", [](FakePlatform& p) { p.unreadable.insert(kLog); }, 3},
      {"cannot rotate",
       [](FakePlatform& p) {
         p.files[kLog].bytes = std::string(kTransferLogBound, 'x');
         p.unwritable.insert(kOlderLog);
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client;
    c.breakLog(client.platform);
    // An unwritable log keeps no lines; an unknown size or a failed rotation still appends all
    // three. Of 5, 5 and 0 only the first 5 is announced, and that single notice also carries the
    // log problem.
    for (int status : {5, 5, 0}) client.RunToEnd(kPull, status);

    std::vector<Notice>& notices = client.notifier.notices;
    ASSERT_EQ(notices.size(), 1u);  // the failure and the log problem in one, once
    EXPECT_NE(notices[0].text.find(DescribeRsyncExit(5)), std::string::npos) << notices[0].text;
    EXPECT_NE(notices[0].text.find("mirvo-transfers.log"), std::string::npos);
    EXPECT_NE(notices[0].text.find("同步不受影响"), std::string::npos);
    std::size_t lines = std::count(client.platform.files[kLog].bytes.begin(),
                                   client.platform.files[kLog].bytes.end(), '\n');
    EXPECT_EQ(lines, c.linesKept);

    // Once the log could be written again, a new problem is told again.
    client.platform.unwritable.clear();
    // A good write clears the told state: that end raises nothing, and breaking the log again is
    // told a second time.
    client.platform.unreadable.clear();
    client.RunToEnd(kPull, 0);
    EXPECT_EQ(notices.size(), 1u);
    c.breakLog(client.platform);
    client.RunToEnd(kPull, 0);
    EXPECT_EQ(notices.size(), 2u);
  }
}

}  // namespace
}  // namespace mirvo
