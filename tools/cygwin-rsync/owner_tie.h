#pragma once

namespace mirvo::cygwin_rsync {

// How the rsync that this launcher becomes is tied to the process that started it (MIRVO).
enum class Tie {
  Free,       // no owner named (started by hand), or the system offers no way to tie it
  Tied,       // rsync ends within a second of the owner's end, however the owner ends
  OwnerGone,  // the owner has already ended: nothing should run for it any more
};

// Reads and removes the owner's name from the environment. An owner that is the parent asks the
// kernel for SIGTERM at its death. An owner further up (a transfer in a terminal window) is
// waited on by a watcher: this process forks, the child returns Tied and goes on to become rsync,
// and this process never returns: it waits, without waking, for the child's end or the owner's,
// ends the child at the owner's end, and exits with the child's status. A daemon also ends the
// children that serve its connections.
Tie TieToOwner(bool daemon);

}  // namespace mirvo::cygwin_rsync
