/*
 * Exercises PosixPlatform's running of Windows-style "cmd.exe /c" and "/k" lines on Linux, with
 * shell scripts named like programs. Each script prints to its error output what it was given and
 * how it was started, and the test reads that back through the CommandWatch. Start and Ended wrap
 * RunCommand and the wait so that failures report the line. Further tests cover stopping only
 * processes this program marked, the 64 KiB cap on kept error output, folding the daemon's log
 * into that output, the bindable-port rule, port probing, and handing a web address to xdg-open.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "foundation/posix/owned_processes.h"
#include "foundation/posix/owner_identity.h"
#include "foundation/posix/posix_platform.h"
#include "foundation/posix/rsync_runtime.h"
#include "foundation/posix/system_queries.h"
#include "support/queued_main_thread.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace mirvo {
namespace {

using testing::ModeOf;
using testing::TempFolder;
using testing::WaitUntil;

// When RunCommand refuses, this records a failed expectation with the line and error message and
// returns null, so callers can ASSERT on the pointer.
std::shared_ptr<CommandWatch> Start(PosixPlatform& platform, const std::string& line,
                                    WindowMode mode = WindowMode::Hidden) {
  Result<std::shared_ptr<CommandWatch>> watch = platform.RunCommand(line, mode);
  EXPECT_TRUE(watch.ok()) << line << ": " << (watch.ok() ? "" : watch.error().message);
  return watch.ok() ? watch.value() : nullptr;
}

// Empty text means the command ended within WaitUntil's limit. A null watch or a timeout gives a
// reason that ASSERT_EQ against "" will print.
std::string Ended(const std::shared_ptr<CommandWatch>& watch) {
  if (!watch) return "not started";
  return WaitUntil([&] { return watch->Ended(); }) ? "" : "did not end";
}

// Prints each argument on a line of its own to the error output, then how it was started.
constexpr const char* kShowArguments =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >&2; done\n"
    "printf 'stdin=%s\\n' \"$(readlink /proc/$$/fd/0)\" >&2\n"
    "printf 'stdout=%s\\n' \"$(readlink /proc/$$/fd/1)\" >&2\n"
    "printf 'session=%s\\n' \"$(cut -d' ' -f6 /proc/$$/stat)\" >&2\n"
    "printf 'pid=%s\\n' $$ >&2\n"
    "for f in /proc/$$/fd/*; do printf 'fd=%s\\n' \"$(readlink \"$f\")\" >&2; done\n"
    "exit 3\n";

// Each test gets a fresh temporary folder holding show.exe, plus a platform rooted at that folder.
class PosixRunCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("show.exe", kShowArguments, 0755); }
  TempFolder dir;
  // Declared after dir because members initialize in declaration order, so dir.path() is ready
  // when platform is built.
  PosixPlatform platform{dir.path()};
};

// The rest of the line is split by Windows argument rules, not by a shell. Runs of spaces separate
// words, and $, ;, |, &, % and backticks pass through untouched. Quotes group words, and an empty
// pair gives an empty word. A backslash before a quote gives a literal quote, and a trailing
// backslash is kept.
TEST_F(PosixRunCommandTest, PassesArgumentsVerbatimWithoutAShell) {
  struct Case {
    std::string rest;
    std::string shown;
  } cases[] = {
      {" a  b   c ", "[a]\n[b]\n[c]\n"},
      {" $HOME;echo x|y&z %PATH% `id`", "[$HOME;echo]\n[x|y&z]\n[%PATH%]\n[`id`]\n"},
      {" \"two  words\" \"\" 共享", "[two  words]\n[]\n[共享]\n"},
      {" a\\\"b c:\\x\\", "[a\"b]\n[c:\\x\\]\n"},
  };
  for (const Case& c : cases) {
    // Named without ".exe" and with "\" separators, as the program's command lines are.
    std::string line = "cmd.exe /c " + dir.path() + "\\show" + c.rest;
    std::shared_ptr<CommandWatch> watch = Start(platform, line);
    ASSERT_EQ(Ended(watch), "") << line;
    // show always exits 3, so this confirms the script itself ran.
    EXPECT_EQ(watch->ExitStatus(), 3);
    std::string output = watch->ErrorOutput();
    // Only the argument lines before "stdin=" are compared, because what follows differs from run
    // to run.
    EXPECT_EQ(output.substr(0, output.find("stdin=")), c.shown) << line;
  }
}

// The hidden command must get /dev/null for input and output and a pipe for its error output. It
// must get none of the test's inherited descriptors and must lead a new session. It must also be
// waited for, so that no zombie remains.
TEST_F(PosixRunCommandTest, HiddenRunsDetachedAndIsReaped) {
  // Opened without close-on-exec, as a library might: the command must not get it.
  const std::string marker = dir / "marker";
  int leaked = open(marker.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 3);
  std::shared_ptr<CommandWatch> watch = Start(platform, "cmd.exe /c " + dir.path() + "/show.exe");
  // Closed only after the start, so the descriptor was open and inheritable at the moment the
  // command was spawned.
  close(leaked);
  ASSERT_EQ(Ended(watch), "");
  std::string output = watch->ErrorOutput();
  // The marker file's path must not appear among the command's open descriptors.
  EXPECT_EQ(output.find(marker), std::string::npos) << output;
  EXPECT_NE(output.find("fd=pipe:"), std::string::npos) << output;
  EXPECT_NE(output.find("stdin=/dev/null\n"), std::string::npos) << output;
  EXPECT_NE(output.find("stdout=/dev/null\n"), std::string::npos) << output;
  std::size_t pidAt = output.find("pid=");
  std::size_t sessionAt = output.find("session=");
  ASSERT_NE(pidAt, std::string::npos);
  ASSERT_NE(sessionAt, std::string::npos);
  // Each value runs from after "pid=" (4 characters) or "session=" (8 characters) to the end of
  // its line.
  std::string pid = output.substr(pidAt + 4, output.find('\n', pidAt) - pidAt - 4);
  std::string session = output.substr(sessionAt + 8, output.find('\n', sessionAt) - sessionAt - 8);
  EXPECT_EQ(session, pid) << "the command leads a session of its own";
  // Its session differs from the test's own, so it did not simply stay in this session.
  EXPECT_NE(std::to_string(getsid(0)), session);
  // Reaped: nothing, not even a zombie, is left under its process id.
  EXPECT_TRUE(WaitUntil([&] { return access(("/proc/" + pid).c_str(), F_OK) != 0; }));
}

// Without DISPLAY, NormalFocus with /k must still run the command to its end, with exit status 3.
// DISPLAY is put back right after the start so later tests see it unchanged.
TEST_F(PosixRunCommandTest, NormalFocusWithoutDisplayRunsHidden) {
  const char* display = std::getenv("DISPLAY");
  std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  std::shared_ptr<CommandWatch> watch =
      Start(platform, "cmd.exe /k " + dir.path() + "\\show x", WindowMode::NormalFocus);
  if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_EQ(Ended(watch), "");
  EXPECT_EQ(watch->ExitStatus(), 3);
  EXPECT_EQ(watch->ErrorOutput().substr(0, 4), "[x]\n");
}

TEST_F(PosixRunCommandTest, RefusesWhatCannotRun) {
  dir.Write("not-executable", "#!/bin/sh\n", 0644);
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"cmd.exe /c " + dir.path() + "\\missing x", "无法启动程序“" + dir.path() + "/missing”"},
      {"cmd.exe /c " + dir.path() + "\\not-executable",
       "无法启动程序“" + dir.path() + "/not-executable”"},
      {"sh -c true", "无法执行命令"},
      {"cmd.exe /c taskkill /F /im rsync.exe", "无法启动程序“taskkill”"},
  };
  for (const Case& c : cases) {
    Result<std::shared_ptr<CommandWatch>> watch = platform.RunCommand(c.line, WindowMode::Hidden);
    ASSERT_FALSE(watch.ok()) << c.line;
    // rfind at position 0 checks whether the message starts with the expected text.
    EXPECT_EQ(watch.error().message.rfind(c.message, 0), 0u) << watch.error().message;
  }
}

// With a queued main thread, the end must be posted rather than called on the thread that saw it.
// If the watch is released before the post runs, the handler must not run at all.
TEST_F(PosixRunCommandTest, TellsItsEndOnceOnTheMainThreadAndNotAfterTheWatchIsGone) {
  testing::QueuedMainThread mainThread;
  platform.SetMainThread(mainThread);
  struct Case {
    std::string line;
    bool letGoBeforeTold;
  } cases[] = {
      {"cmd.exe /c " + dir.path() + "\\show x", false},
      {"cmd.exe /c " + dir.path() + "\\show x", true},
  };
  for (const Case& c : cases) {
    std::shared_ptr<CommandWatch> watch = Start(platform, c.line);
    ASSERT_TRUE(watch);
    int told = 0;
    watch->OnEnded([&] { ++told; });
    ASSERT_EQ(Ended(watch), "") << c.line;
    ASSERT_TRUE(WaitUntil([&] { return mainThread.Pending() > 0; })) << c.line;
    EXPECT_EQ(told, 0) << "told only from the main thread's loop: " << c.line;
    if (c.letGoBeforeTold) watch.reset();
    // Run twice, so that a second posting would show up as told becoming 2.
    mainThread.RunPosted();
    mainThread.RunPosted();
    EXPECT_EQ(told, c.letGoBeforeTold ? 0 : 1) << c.line;
  }
}

// Leaves one sleep unmarked in its own process group, its pid in the file $1, and two marked as
// the launcher marks rsync for the owner it was named: a daemon and a connection's child.
constexpr const char* kMarked =
    "#!/bin/sh\n"
    "sleep 30 &\n"
    "echo $! > \"$1\"\n"
    "export MIRVO_RSYNC_OF=\"$MIRVO_OWNER\"\n"
    "sleep 30 &\n"
    "exec sleep 30\n";

// The stop of one command ends its own marked processes; the close ends every marked process of
// this program's; neither touches an unmarked process, nor another owner's marked one.
TEST_F(PosixRunCommandTest, AStopEndsOnlyWhatThisProgramStartedAndMarked) {
  dir.Write("marked", kMarked, 0755);
  std::shared_ptr<CommandWatch> a =
      Start(platform, "cmd.exe /c " + (dir / "marked") + " " + (dir / "a"));
  std::shared_ptr<CommandWatch> b =
      Start(platform, "cmd.exe /c " + (dir / "marked") + " " + (dir / "b"));
  ASSERT_TRUE(a && b);
  // A sleep marked for an owner other than this process's own pid:start string; neither stop may
  // end it.
  const std::string otherOwner = "MIRVO_RSYNC_OF=1:" + std::to_string(getpid());
  pid_t other = 0;
  std::vector<char*> argv = {const_cast<char*>("/bin/sleep"), const_cast<char*>("30"), nullptr};
  std::vector<char*> envp = {const_cast<char*>(otherOwner.c_str()), nullptr};
  // Spawned directly, not through the platform, with only the mark in its environment.
  ASSERT_EQ(posix_spawn(&other, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
  // More than one byte in b's file means b's script has written its unmarked sleep's pid and
  // newline.
  ASSERT_TRUE(WaitUntil([&] { return testing::ReadAll(dir / "b").size() > 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both execs done
  const pid_t unmarked = std::stoi(testing::ReadAll(dir / "a"));
  // Gone is false while a's marked processes still run.
  EXPECT_FALSE(a->Gone());

  ASSERT_TRUE(a->Stop().ok());
  ASSERT_EQ(Ended(a), "");
  // The script exec'd into sleep, and that sleep was ended by SIGTERM, which is reported as 128
  // plus the signal number.
  EXPECT_EQ(a->ExitStatus(), 128 + SIGTERM);
  EXPECT_TRUE(WaitUntil([&] { return a->Gone(); })) << "the marked child ended too";
  EXPECT_EQ(kill(unmarked, 0), 0) << "an unmarked process of its group lives on";
  EXPECT_FALSE(b->Ended());

  // StopStartedCommands ends b and its marked processes. Afterwards no rsync marked for this
  // process's owner remains, while the other owner's sleep lives on.
  platform.StopStartedCommands();
  ASSERT_EQ(Ended(b), "");
  EXPECT_TRUE(WaitUntil([&] { return b->Gone(); }));
  EXPECT_FALSE(OwnedRsyncRuns(ThisProcessAsOwner(), 0));
  EXPECT_EQ(kill(other, 0), 0) << "another owner's rsync lives on";
  // Clean-up of what the test left running: the two unmarked sleeps and the other owner's sleep.
  // Only other is this process's own child, so only it is waited for.
  for (pid_t pid : {unmarked, std::stoi(testing::ReadAll(dir / "b")), other}) kill(pid, SIGKILL);
  waitpid(other, nullptr, 0);
}

// Says "start PID", waits for PATH.go, writes 1.2 MB to its error output, leaves PATH.done and
// stays: a daemon that talks a lot.
constexpr const char* kNoisy =
    "#!/bin/sh\n"
    "printf 'start %s\\n' $$ >&2\n"
    "while [ ! -e \"$0.go\" ]; do sleep 0.02; done\n"
    "head -c 1200000 /dev/zero | tr '\\0' x >&2\n"
    ": > \"$0.done\"\n"
    "exec sleep 30\n";

// In the first case capture continues, and of the 1.2 MB written exactly 65536 bytes are kept. The
// second case calls StopCapturing after the first line, so only "start PID\n" is kept. In both
// cases the output must still be drained, because the script leaves .done only after the whole
// write returned.
TEST_F(PosixRunCommandTest, ErrorOutputKeepsTheFirst64KiBAndStopsWhenAsked) {
  const std::string noisy = dir.Write("noisy.exe", kNoisy, 0755);
  struct Case {
    bool stopAfterStart;
    bool keepsAll;  // else only "start PID\n"
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    // Files left by the previous case would let the script skip its wait or pass the .done check
    // at once.
    unlink((noisy + ".go").c_str());
    unlink((noisy + ".done").c_str());
    std::shared_ptr<CommandWatch> watch = Start(platform, "cmd.exe /c " + noisy);
    ASSERT_TRUE(watch);
    // The first full line, "start PID", shows the script is running and gives its pid.
    ASSERT_TRUE(WaitUntil([&] { return watch->ErrorOutput().ends_with("\n"); }));
    const std::string start = watch->ErrorOutput();
    ASSERT_TRUE(start.starts_with("start ")) << start;
    const pid_t pid = std::stoi(start.substr(6));
    if (c.stopAfterStart) watch->StopCapturing();
    dir.Write("noisy.exe.go", "");
    // Left only once all of it was written: the output was read as it came, nothing blocked.
    EXPECT_TRUE(WaitUntil([&] { return access((noisy + ".done").c_str(), F_OK) == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The script is still alive after writing, so the cap and the stop affect only capture, not
    // the process.
    EXPECT_FALSE(watch->Ended()) << "the command runs on";
    const std::string kept = watch->ErrorOutput();
    EXPECT_EQ(kept.size(), c.keepsAll ? 64u * 1024 : start.size());
    EXPECT_EQ(kept.substr(0, start.size()), start);
    // Killing this pid ends the command, because the script exec'd into sleep under the same pid.
    kill(pid, SIGKILL);
    ASSERT_EQ(Ended(watch), "");
    EXPECT_EQ(watch->ExitStatus(), 128 + SIGKILL);
  }
}

// Writes to the log the platform names, as the daemon does through the launcher, and says where.
constexpr const char* kLogging =
    "#!/bin/sh\n"
    "line() { printf '2026/12/09 20:02:28 [%s] %s\\n' \"$1\" \"$2\" >> \"$MIRVO_RSYNC_LOG\"; }\n"
    "line $$ 'rsyncd version 3.5.0 starting, listening on port 873'\n"
    "line 1 'connect from elsewhere (10.0.0.1)'\n"
    "line $$ 'bind() failed: Address already in use (address-family 2)'\n"
    "printf 'mode=%s in=%s\\n' \"$(stat -c %a \"$MIRVO_RSYNC_LOG\")\" "
    "\"$(dirname \"$MIRVO_RSYNC_LOG\")\" >&2\n"
    "exit 10\n";

// The platform passes a log path under $XDG_RUNTIME_DIR/mirvo-rsync as MIRVO_RSYNC_LOG, with the
// file at mode 600 and the folder at 0700. After the end, the error output gains the script's own
// log lines with time and pid stripped and the version banner dropped. The pid-1 line is another
// process's and is left out, so only the bind() line follows. The log file is then removed.
TEST_F(PosixRunCommandTest, ErrorOutputEndsWithTheDaemonsOwnLogLines) {
  mkdir((dir / "runtime").c_str(), 0700);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = runtime != nullptr ? runtime : "";
  setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
  dir.Write("logging.exe", kLogging, 0755);
  std::shared_ptr<CommandWatch> watch = Start(platform, "cmd.exe /c " + (dir / "logging.exe"));
  // XDG_RUNTIME_DIR is restored right after the start, or unset again if it was unset before.
  if (runtime != nullptr) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  if (runtime == nullptr) unsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(Ended(watch), "");
  EXPECT_EQ(watch->ExitStatus(), 10);
  const std::string folder = dir / "runtime/mirvo-rsync";
  EXPECT_EQ(
      watch->ErrorOutput(),
      "mode=600 in=" + folder + "\nbind() failed: Address already in use (address-family 2)\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the log is removed once the daemon ended";
  EXPECT_EQ(ModeOf(folder), 0700u);
}

// Keeps only lines that begin with a date and time and whose bracketed pid equals the given one
// exactly, so neither 146330 nor 1463 matches 14633. It drops the starting banner and strips the
// time, the pid and a trailing \r. Each kept line ends in a newline, and at most maxLines of the
// latest are kept.
TEST(DaemonLogLines, KeepsTheDaemonsOwnLastLinesWithoutTimeAndBanner) {
  const std::string log =
      "2026/12/09 19:59:07 [14633] rsyncd version 3.5.0 starting, listening on port 873\n"
      "2026/12/09 19:59:07 [14633] bind() failed: Permission denied (address-family 2)\r\n"
      "2026/12/09 19:59:08 [146330] connect from a child whose id only begins alike\n"
      "2026/12/09 19:59:08 [1463] and one whose id is shorter\n"
      "not a log line [14633] at all\n"
      "2026/12/09 19:59:09 [14633] unable to bind any inbound sockets on port 873\n"
      "2026/12/09 19:59:09 [14633] rsync error: error in socket IO (code 10)";
  struct Case {
    pid_t pid;
    std::size_t maxLines;
    std::string lines;
  } cases[] = {
      {14633, 10,
       "bind() failed: Permission denied (address-family 2)\n"
       "unable to bind any inbound sockets on port 873\n"
       "rsync error: error in socket IO (code 10)\n"},
      {14633, 1, "rsync error: error in socket IO (code 10)\n"},
      {1463, 10, "and one whose id is shorter\n"},
      {99, 10, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaemonLogLines(log, c.pid, c.maxLines), c.lines) << c.pid << " " << c.maxLines;
  }
}

// FirstBindablePortFrom takes whether the process is root, a status text with capability lines,
// and the unprivileged start setting. When bit 0x400 is present in the ambient set
// (withCapability), the answer is 0 for root and non-root alike. Without it, root is treated like
// anyone else: the setting is used when it parses (80 gives 80), and an empty or garbage setting
// gives 1024. An empty status text with setting "0" gives 0.
TEST(FirstBindablePort, FollowsTheCapabilitiesAStartedProgramKeeps) {
  const std::string withCapability =
      "CapInh:\t0000000000000000\nCapBnd:\t000001ffffffffff\n"
      "CapAmb:\t0000000000000400\n";
  const std::string without = "CapBnd:\t000001fffffffbff\nCapAmb:\t0000000000000000\n";
  struct Case {
    bool root;
    std::string status;
    std::string unprivilegedStart;
    int first;
  } cases[] = {
      {true, withCapability, "1024\n", 0},  {true, without, "1024\n", 1024},
      {false, withCapability, "1024\n", 0}, {false, without, "1024\n", 1024},
      {false, without, "80\n", 80},         {false, without, "", 1024},
      {false, without, "garbage\n", 1024},  {false, "", "0\n", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstBindablePortFrom(c.root, c.status, c.unprivilegedStart), c.first)
        << c.root << " " << c.status << " " << c.unprivilegedStart;
  }
  // Run as root, the test expects the real query to find port 0 bindable.
  if (geteuid() == 0) {
    EXPECT_EQ(PosixPlatform("/").FirstBindablePort(), 0);
  }
}

// Binding to port 0 lets the system choose a free loopback port, which getsockname reads back.
// PortAccepts must be false while the socket is only bound, true once it listens, and false after
// it is closed. Port 0 itself is not accepted.
TEST(PosixPortAccepts, SeesAListenerComeAndGo) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  PosixPlatform platform("/");
  EXPECT_FALSE(platform.PortAccepts(port)) << "bound but not listening";
  ASSERT_EQ(listen(listener, 4), 0);
  EXPECT_TRUE(platform.PortAccepts(port));
  close(listener);
  EXPECT_FALSE(platform.PortAccepts(port));
  EXPECT_FALSE(platform.PortAccepts(0));
}

}  // namespace
}  // namespace mirvo

namespace mirvo {
namespace {

// The xdg-open placed on PATH sleeps 1 s before recording its argument, so a return under 900 ms
// shows OpenWebAddress did not wait. The address, with its space, & and $HOME, must arrive as one
// untouched argument. A PATH holding only a non-executable xdg-open must give the not-found
// message.
TEST(PosixOpenWebAddress, HandsTheAddressToXdgOpenWithoutWaiting) {
  testing::TempFolder dir;
  // A stand-in xdg-open that takes its time and records what it was given.
  dir.Write("xdg-open", "#!/bin/sh\nsleep 1\nprintf '%s' \"$1\" > \"$0.called\"\n", 0755);
  const char* path = std::getenv("PATH");
  std::string saved = path != nullptr ? path : "";
  setenv("PATH", (dir.path() + ":/usr/bin:/bin").c_str(), 1);
  PosixPlatform platform;
  auto begun = std::chrono::steady_clock::now();
  Status opened = platform.OpenWebAddress("https://example.invalid/a b?x=1&y=$HOME");
  auto took = std::chrono::steady_clock::now() - begun;

  mkdir((dir / "other").c_str(), 0755);
  dir.Write("other/xdg-open", "", 0644);  // not executable: as good as missing
  setenv("PATH", (dir / "other").c_str(), 1);
  Status missing = platform.OpenWebAddress("https://example.invalid/");
  // PATH is restored before any assertion, so a failed ASSERT cannot leave it changed for later
  // tests.
  setenv("PATH", saved.c_str(), 1);

  ASSERT_TRUE(opened.ok()) << opened.error().message;
  EXPECT_LT(took, std::chrono::milliseconds(900)) << "it must not wait for the browser";
  EXPECT_TRUE(WaitUntil([&] { return access((dir / "xdg-open.called").c_str(), F_OK) == 0; }));
  EXPECT_EQ(testing::ReadAll(dir / "xdg-open.called"), "https://example.invalid/a b?x=1&y=$HOME");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "无法打开网址“https://example.invalid/”：找不到 xdg-open");
}

}  // namespace
}  // namespace mirvo
