#pragma once

#include <sys/types.h>

#include <string_view>

namespace mirvo {

// True when a process's environment (the NUL-separated text of /proc/PID/environ) carries the
// launcher's mark for this owner ("PID:START"): the entry kRsyncOwnerVariable=OWNER, whole.
bool CarriesRsyncMark(std::string_view environment, std::string_view owner);

// Sends the signal to every live rsync process that the launcher started for this owner (it
// carries the mark), in the given process group, or in any when group is 0. Repeats the scan until
// it finds no new process, so that children forked while it ran are not missed. Nothing else is
// touched: another MIRVO's rsync, an rsync no MIRVO started, any other program. Returns how many
// processes were signalled.
int SignalOwnedRsync(std::string_view owner, pid_t group, int signal);

// True while such a process runs.
bool OwnedRsyncRuns(std::string_view owner, pid_t group);

// Sends SIGUSR1 to every launcher that watches, in a terminal window, an rsync it started for this
// owner (the rsync's parent, named the owner and not marked itself): the owner's word, before it
// ends the rsync and itself at a chosen close, that the window is to stay.
void ReleaseWatchers(std::string_view owner);

}  // namespace mirvo
