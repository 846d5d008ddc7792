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

struct OwnerIdentity {
  pid_t pid = 0;
  unsigned long long start = 0;
};

// The start time of a running process, from /proc/PID/stat; nullopt when it is gone.
std::optional<unsigned long long> ProcessStartTime(pid_t pid);

// This process's identity in the variable's form, or empty when it cannot be read.
std::string ThisProcessAsOwner();

// The identity from the variable's text; nullopt for anything else.
std::optional<OwnerIdentity> ParseOwner(std::string_view text);

}  // namespace mirvo
