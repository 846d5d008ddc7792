// The client window's logic with the real rsync: what a sync with 删除多余文件 leaves in place.
#include "client/client_window.h"
#include "rsync_e2e_fixture.h"
#include "support/fake_form.h"
#include "support/queued_main_thread.h"
#include "support/recording_notifier.h"

namespace mirvo::testing {
namespace {

class RsyncDeleteCheckTest : public RsyncFixture {
 protected:
  void SetUp() override {
    RsyncFixture::SetUp();
    unsetenv("DISPLAY");  // transfers then run without a window
    platform->SetMainThread(mainThread);
    daemon.ReadOnly = false;
    daemon.LimitBandwidth = true;  // a file of 600 KB takes about 3 s to pull
    daemon.BandwidthLimit = "200";
    StartDaemon();
    form.texts["服务端IP"] = "127.0.0.1";
    form.texts["端口号"] = port;
    form.texts["源共享名"] = daemon.ShareName;
    form.texts["目的目录"] = local + "/";
    form.checks["删除多余文件"] = true;
  }

  std::string Log() const { return ReadAll(program + "/mirvo-transfers.log"); }

  // Running transfers: a pull's rsync forks once, so only the first of each pair is counted.
  static int Transfers() {
    std::map<int, std::string> comm;
    const std::vector<ProcessEntry> all = Processes();
    for (const ProcessEntry& p : all) comm[p.pid] = p.comm;
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const ProcessEntry& p) {
      return p.comm == "rsync.exe" && p.state != 'Z' &&
             p.commandLine.find("@127.0.0.1::") != std::string::npos && comm[p.parent] != p.comm;
    }));
  }

  QueuedMainThread mainThread;
  std::string local = root / "本地";
  FakeForm form = FakeForm::FromLayout(layout::ClientLayout());
  RecordingNotifier notifier;
};

TEST_F(RsyncDeleteCheckTest, AnEmptySendingSideIsNeverMirroredUnasked) {
  struct Case {
    const char* name;
    bool push, sendingHasFiles, tick, yes, receivingKept;
  } cases[] = {
      {"pull from an empty module, 否", false, false, false, false, true},
      {"pull from an empty module, a tick", false, false, true, false, true},
      {"pull from a module with files", false, true, false, false, false},
      {"push of an empty folder, 否", true, false, false, false, true},
      {"push of an empty folder, 是", true, false, false, true, false},
      {"push of an empty folder, a tick", true, false, true, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const std::string& folder : {share, local}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(folder);
    }
    std::filesystem::remove(program + "/mirvo-transfers.log");
    const std::string receiving = k.push ? share : local;
    root.Write(std::filesystem::relative(receiving, root.path()).string() + "/keep.txt", "留着");
    if (k.sendingHasFiles) root.Write("共享/new.txt", "新");
    form.checks["推送到服务端"] = k.push;
    form.answerYes = k.yes;
    form.questions.clear();
    ClientWindow window(form, *platform, notifier);
    if (k.tick) window.OnArmClicked();
    k.tick ? window.OnScheduleTick() : window.OnTransferNowClicked();
    // Done once the window asked and was told 否, or once a line of the log says how it ended.
    ASSERT_TRUE(WaitUntil([&] {
      mainThread.RunPosted();
      return (!form.questions.empty() && !k.yes) || !Log().empty();
    }));
    EXPECT_EQ(form.questions.size(), !k.tick && !k.sendingHasFiles ? 1u : 0u);
    EXPECT_EQ(std::filesystem::exists(receiving + "/keep.txt"), k.receivingKept) << Log();
    EXPECT_EQ(Log().find("\t跳过\t") != std::string::npos, k.tick) << Log();
    EXPECT_EQ(ReadAll(local + "/new.txt"), k.sendingHasFiles ? "新" : "");
    window.OnClosing();
  }
}

TEST_F(RsyncDeleteCheckTest, ATickWhileTheLastTransferRunsStartsNothing) {
  const std::string bytes = Bytes(600 * 1024, 3);
  root.Write("共享/big.bin", bytes);
  ClientWindow window(form, *platform, notifier);
  window.OnArmClicked();
  int most = 0;
  for (int tick = 0; tick < 8; ++tick) {  // a tick every half second, as 0.0083 minutes would
    window.OnScheduleTick();
    for (int i = 0; i < 10; ++i, usleep(50000)) {
      mainThread.RunPosted();
      most = std::max(most, Transfers());
    }
  }
  EXPECT_TRUE(WaitUntil([&] {
    mainThread.RunPosted();
    return ReadAll(local + "/big.bin") == bytes;
  }));
  EXPECT_EQ(most, 1) << Log();
  EXPECT_NE(Log().find("上一次同步还没有结束"), std::string::npos) << Log();
  window.OnClosing();
}

}  // namespace
}  // namespace mirvo::testing
