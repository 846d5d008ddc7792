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
    StartDaemon();
    form.texts["服务端IP"] = "127.0.0.1";
    form.texts["端口号"] = port;
    form.texts["源共享名"] = daemon.ShareName;
    form.texts["目的目录"] = local + "/";
    form.checks["删除多余文件"] = true;
  }

  std::string Log() const { return ReadAll(program + "/mirvo-transfers.log"); }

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

// A push from a folder that is not there, or a pull into one whose parent is not there, is said
// by name in the window, and no rsync starts.
TEST_F(RsyncDeleteCheckTest, AMissingLocalFolderIsSaidByNameAndNothingStarts) {
  form.checks["删除多余文件"] = false;
  for (const bool push : {true, false}) {
    const std::string missing = root / (push ? "没有/" : "没有/本地/");
    form.texts["目的目录"] = missing;
    form.checks["推送到服务端"] = push;
    form.messages.clear();
    ClientWindow window(form, *platform, notifier);
    window.OnTransferNowClicked();
    ASSERT_EQ(form.messages.size(), 1u);
    EXPECT_NE(form.messages[0].text.find(push ? missing : root / "没有"), std::string::npos)
        << form.messages[0].text;
    EXPECT_EQ(LiveRsyncExe("@127.0.0.1::"), 0);
  }
}

}  // namespace
}  // namespace mirvo::testing
