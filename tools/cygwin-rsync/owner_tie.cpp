#include "owner_tie.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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

int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

[[noreturn]] void WatchChild(pid_t child, int ownerFd) {
  // Keys typed in the terminal reach rsync too, in the same process group: its status tells.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  const int childFd = OpenPidFd(child);
  if (childFd >= 0) {
    pollfd fds[2] = {{childFd, POLLIN, 0}, {ownerFd, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
    if (fds[0].revents == 0 && fds[1].revents != 0) kill(child, kEndSignal);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// A daemon hands each connection to a child of its own, which the parent-death signal does not
// reach and which would go on serving. A guard process in the daemon's process group (the daemon
// leads one, started in a session of its own) waits for the owner's end and then ends the whole
// group. It ends itself when the daemon ends for any other reason, and it is not named rsync.exe,
// so that it is never taken for the daemon.
void GuardProcessGroup(pid_t owner) {
  if (getpgrp() != getpid()) return;
  const int ownerFd = OpenPidFd(owner);
  if (ownerFd < 0) return;
  const pid_t daemon = getpid();
  const pid_t guard = fork();
  if (guard != 0) {
    close(ownerFd);
    return;
  }
  prctl(PR_SET_NAME, "mirvo-guard");
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int fd = 0; fd <= 2 && null >= 0; ++fd) dup2(null, fd);
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != daemon) _exit(0);
  pollfd wait{ownerFd, POLLIN, 0};
  while (poll(&wait, 1, -1) < 0 && errno == EINTR) {
  }
  kill(0, kEndSignal);  // the guard included
  _exit(0);
}

Tie TieToParent(pid_t owner, bool daemon) {
  if (prctl(PR_SET_PDEATHSIG, kEndSignal) != 0) return Tie::Free;
  // An owner that ended before the request is no longer the parent: the signal would never come.
  if (getppid() != owner) return Tie::OwnerGone;
  if (daemon) GuardProcessGroup(owner);
  return Tie::Tied;
}

}  // namespace

Tie TieToOwner(bool daemon) {
  const char* text = std::getenv(kOwnerVariable);
  std::optional<OwnerIdentity> owner = text != nullptr ? ParseOwner(text) : std::nullopt;
  unsetenv(kOwnerVariable);
  if (!owner) return Tie::Free;
  if (getppid() == owner->pid) return TieToParent(owner->pid, daemon);

  const int ownerFd = OpenPidFd(owner->pid);
  if (ownerFd < 0) return errno == ESRCH ? Tie::OwnerGone : Tie::Free;
  // The descriptor follows whichever process had the id when it was opened; the start time tells
  // whether that was still the owner.
  if (ProcessStartTime(owner->pid) != owner->start) {
    close(ownerFd);
    return Tie::OwnerGone;
  }
  const pid_t watcher = getpid();
  const pid_t child = fork();
  if (child < 0) {
    close(ownerFd);
    return Tie::Free;
  }
  if (child > 0) WatchChild(child, ownerFd);
  close(ownerFd);
  // Should the watcher be killed, rsync ends with it.
  if (prctl(PR_SET_PDEATHSIG, kEndSignal) != 0) return Tie::Tied;
  return getppid() == watcher ? Tie::Tied : Tie::OwnerGone;
}

}  // namespace mirvo::cygwin_rsync
