#pragma once

#include <string>

namespace mirvo::cygwin_rsync {

// How the rsync that this launcher becomes is tied to the process that started it (MIRVO).
enum class Tie {
  NoOwner,    // no owner named: started by hand, nothing to tie it to
  Untied,     // an owner named, but the system offers no way to tie to it (no pidfd, no prctl)
  Tied,       // rsync ends within a second of the owner's end, however the owner ends
  OwnerGone,  // the owner has already ended: nothing should run for it any more
};

// The exit status of a watcher that could not read its rsync's status: rsync's own "waitpid()
// returned an error", a failure, never a success.
inline constexpr int kStatusUnread = 21;

// Reads and removes the owner's name from the environment; owner receives its "PID:START" text
// when one was named. An owner that is the parent asks the kernel for SIGTERM at its death. An
// owner further up (a transfer in a terminal window) is waited on by a watcher: this process
// forks, the child returns Tied and goes on to become rsync, and this process never returns: it
// waits, without waking, for the child's end or the owner's, and exits with the child's status.
// At the owner's end it ends the child, and, in a terminal, then the shell of its window, so that
// the window closes (as on Windows, where the job ends it); not so after a SIGUSR1, the owner's
// word that it ends its rsync itself at a chosen close, the window staying. When the terminal's
// window is closed (its pty hangs up), it ends its process group at once: rsync, rsync's receiver
// and the window's shell. A daemon is also guarded: see owner_tie.cpp.
Tie TieToOwner(bool daemon, std::string& owner);

// Every signal as a freshly started program has it: default dispositions, none blocked, whatever
// the launcher inherited (a terminal may start it with SIGCHLD ignored).
void ResetSignals();

}  // namespace mirvo::cygwin_rsync
