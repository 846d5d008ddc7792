#include "owner_tie.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "foundation/posix/owner_identity.h"

namespace mirvo::cygwin_rsync {
namespace {

// The signal rsync gets: it removes a transfer's partial file and ends within half a second.
constexpr int kEndSignal = SIGTERM;
// How long the guard gives the daemon's group after the end signal before it kills what is left.
constexpr int kGraceMs = 600;

// Waits, without waking, until one of the descriptors is readable; false when poll() failed.
bool WaitForAny(pollfd* fds, nfds_t count, int timeoutMs = -1) {
  int ready;
  do {
    ready = poll(fds, count, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready >= 0;
}

// Set by SIGUSR1, which MIRVO sends a watcher at a chosen close before it ends the rsync and
// itself: the window is let be. The handler is in place before the fork (the child's exec resets
// it), so that the signal is never taken for an end; a signal sent before the owner's end has run
// its handler by the time the watcher looks, however the two arrive.
volatile sig_atomic_t gReleased = 0;

void Release(int) { gReleased = 1; }

[[noreturn]] void WatchChild(pid_t child, int ownerFd) {
  // Keys typed in the terminal reach rsync too, in the same process group: its status tells.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  const int childFd = OpenPidFd(child);
  // The terminal's window closed: its pty hangs up, whoever gets SIGHUP.
  const bool inTerminal = isatty(0) != 0;
  bool ownerEnded = false;
  if (childFd >= 0) {
    pollfd fds[3] = {{childFd, POLLIN, 0}, {ownerFd, POLLIN, 0}, {0, 0, 0}};
    while (WaitForAny(fds, inTerminal ? 3 : 2) && fds[0].revents == 0) {
      if (fds[2].revents != 0) {
        kill(0, SIGKILL);  // rsync, its receiver and the shell of the window that is gone
      }
      if (fds[1].revents != 0) {
        ownerEnded = gReleased == 0;
        if (ownerEnded) kill(child, kEndSignal);
        fds[1].fd = -1;  // from now on only the child's end is waited for
      }
    }
  }
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(child, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  // MIRVO was killed: the window goes with its rsync, as a job takes it on Windows.
  if (ownerEnded && inTerminal) kill(0, SIGHUP);
  if (reaped != child) _exit(kStatusUnread);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// A daemon hands each connection to a child of its own, which the parent-death signal does not
// reach and which would go on serving. A guard process in the daemon's process group (the daemon
// leads one, started in a session of its own) watches the owner and the daemon with pidfds. At the
// owner's end it sends the end signal to the whole group, itself excepted, gives it a moment, and
// then kills what is left, itself included: nothing depends on how fast rsync exits, and nothing
// but the owner's end or the daemon's makes it go. At the daemon's end it goes at once. It is
// named mirvo-guard from before its fork, so that it is never taken for rsync.exe.
void GuardProcessGroup(pid_t owner) {
  if (getpgrp() != getpid()) return;
  const int ownerFd = OpenPidFd(owner);
  if (ownerFd < 0) return;
  const pid_t daemon = getpid();
  prctl(PR_SET_NAME, "mirvo-guard");  // the daemon takes its own name when it becomes rsync
  const pid_t guard = fork();
  if (guard != 0) {
    close(ownerFd);
    return;
  }
  for (int ignored : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) signal(ignored, SIG_IGN);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd <= 2 && null >= 0; ++fd) dup2(null, fd);
  const int daemonFd = OpenPidFd(daemon);
  pollfd fds[2] = {{ownerFd, POLLIN, 0}, {daemonFd, POLLIN, 0}};
  // A daemon already gone before the guard could watch it has nothing left to guard.
  if (daemonFd < 0 || !WaitForAny(fds, 2) || fds[0].revents == 0) _exit(0);
  kill(0, kEndSignal);
  pollfd daemonEnd{daemonFd, POLLIN, 0};
  WaitForAny(&daemonEnd, 1, kGraceMs);
  kill(0, SIGKILL);
  _exit(0);
}

Tie TieToParent(pid_t owner, bool daemon) {
  if (prctl(PR_SET_PDEATHSIG, kEndSignal) != 0) return Tie::Untied;
  // An owner that ended before the request is no longer the parent: the signal would never come.
  if (getppid() != owner) return Tie::OwnerGone;
  if (daemon) GuardProcessGroup(owner);
  return Tie::Tied;
}

}  // namespace

void ResetSignals() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int number = 1; number < NSIG; ++number) {
    if (number != SIGKILL && number != SIGSTOP) sigaction(number, &standard, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

Tie TieToOwner(bool daemon, std::string& ownerText) {
  const char* text = std::getenv(kOwnerVariable);
  std::optional<OwnerIdentity> owner = text != nullptr ? ParseOwner(text) : std::nullopt;
  if (owner) ownerText = text;
  unsetenv(kOwnerVariable);
  if (!owner) return Tie::NoOwner;
  if (getppid() == owner->pid) return TieToParent(owner->pid, daemon);

  const int ownerFd = OpenPidFd(owner->pid);
  if (ownerFd < 0) return errno == ESRCH ? Tie::OwnerGone : Tie::Untied;
  // The descriptor follows whichever process had the id when it was opened; the start time tells
  // whether that was still the owner.
  if (ProcessStartTime(owner->pid) != owner->start) {
    close(ownerFd);
    return Tie::OwnerGone;
  }
  const pid_t watcher = getpid();
  struct sigaction release {};
  release.sa_handler = Release;
  sigemptyset(&release.sa_mask);
  sigaction(SIGUSR1, &release, nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(ownerFd);
    return Tie::Untied;
  }
  if (child > 0) WatchChild(child, ownerFd);
  close(ownerFd);
  signal(SIGUSR1, SIG_DFL);
  // Should the watcher be killed, rsync ends with it.
  if (prctl(PR_SET_PDEATHSIG, kEndSignal) != 0) return Tie::Tied;
  return getppid() == watcher ? Tie::Tied : Tie::OwnerGone;
}

}  // namespace mirvo::cygwin_rsync
