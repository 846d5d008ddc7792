#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace mirvo {

// Tells the launcher which process started it, so that its rsync ends when that process dies:
// "PID:START" (the process id and its start time in clock ticks after boot, which tells it from a
// later process given the same id). Set by the platform for the commands it runs, never for
// programs it only opens for the user.
inline constexpr const char* kOwnerVariable = "MIRVO_OWNER";
// The mark the launcher leaves in the environment of the rsync it becomes, with the owner's
// "PID:START" as its value: every rsync process a MIRVO started (a daemon's connection children
// included, which inherit it) carries it, and nothing else does. This is how MIRVO finds what it
// started, and only that.
inline constexpr const char* kRsyncOwnerVariable = "MIRVO_RSYNC_OF";

struct OwnerIdentity {
  pid_t pid = 0;
  unsigned long long start = 0;
};

// The fields of /proc/PID/stat that MIRVO reads.
struct ProcessStat {
  char state = '?';  // 'Z' a zombie, 'X' or 'x' dying
  pid_t parent = 0;
  pid_t group = 0;  // the process group
  unsigned long long start = 0;
};

// The text of /proc/PID/stat taken apart; nullopt for anything else. The name in parentheses may
// hold spaces and parentheses: the fields start after the last ")".
std::optional<ProcessStat> ParseProcessStat(std::string_view text);

// The fields of a running process; nullopt when it is gone.
std::optional<ProcessStat> ReadProcessStat(pid_t pid);

// The start time of a running process; nullopt when it is gone.
std::optional<unsigned long long> ProcessStartTime(pid_t pid);

// This process's identity in the variable's form, or empty when it cannot be read. Read once.
const std::string& ThisProcessAsOwner();

// The identity from the variable's text; nullopt for anything else.
std::optional<OwnerIdentity> ParseOwner(std::string_view text);

// A descriptor that becomes readable when the process ends (pidfd_open, close-on-exec), or -1
// (errno set) when it is gone or the kernel (before 5.3) has none.
int OpenPidFd(pid_t pid);

}  // namespace mirvo
