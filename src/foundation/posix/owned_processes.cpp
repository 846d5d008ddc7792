#include "foundation/posix/owned_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "foundation/posix/owner_identity.h"
#include "foundation/posix/system_queries.h"

namespace mirvo {
namespace {

constexpr int kMaxScans = 20;

// The environment a process was started with; empty when it cannot be read (another user's, a
// zombie's, a process gone meanwhile).
std::string EnvironmentOf(pid_t pid) {
  return ReadSmallFile("/proc/" + std::to_string(pid) + "/environ");
}

// True when the environment holds the entry NAME=VALUE, whole.
bool HoldsEntry(std::string_view environment, std::string_view name, std::string_view value) {
  if (value.empty()) return false;
  const std::string entry = std::string(name) + "=" + std::string(value);
  std::size_t at = 0;
  while (at < environment.size()) {
    std::size_t end = environment.find('\0', at);
    if (end == std::string_view::npos) end = environment.size();
    if (environment.substr(at, end - at) == entry) return true;
    at = end + 1;
  }
  return false;
}

// A live (not zombie, not dying) process other than this one, in the group (any when 0), that
// carries the owner's mark; its fields in stat.
bool IsOwnedRsync(pid_t pid, std::string_view owner, pid_t group, ProcessStat* stat = nullptr) {
  if (pid == getpid()) return false;
  std::optional<ProcessStat> read = ReadProcessStat(pid);
  if (!read || read->state == 'Z' || read->state == 'X' || read->state == 'x') return false;
  if (group != 0 && read->group != group) return false;
  if (stat != nullptr) *stat = *read;
  return CarriesRsyncMark(EnvironmentOf(pid), owner);
}

// Visits the pid of every entry of /proc that names a process, until visit returns false.
template <class Visit>
void ForEachProcess(Visit visit) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long number = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || number <= 0) continue;
    if (!visit(static_cast<pid_t>(number))) break;
  }
  closedir(proc);
}

}  // namespace

bool CarriesRsyncMark(std::string_view environment, std::string_view owner) {
  return HoldsEntry(environment, kRsyncOwnerVariable, owner);
}

int SignalOwnedRsync(std::string_view owner, pid_t group, int signal) {
  std::set<pid_t> signalled;
  for (int scan = 0; scan < kMaxScans; ++scan) {
    bool foundNew = false;
    ForEachProcess([&](pid_t pid) {
      if (signalled.count(pid) == 0 && IsOwnedRsync(pid, owner, group) && kill(pid, signal) == 0) {
        signalled.insert(pid);
        foundNew = true;
      }
      return true;
    });
    if (!foundNew) break;
  }
  return static_cast<int>(signalled.size());
}

void ReleaseWatchers(std::string_view owner) {
  std::set<pid_t> released;
  ForEachProcess([&](pid_t pid) {
    ProcessStat stat;
    const pid_t parent = IsOwnedRsync(pid, owner, 0, &stat) ? stat.parent : 0;
    if (parent > 1 && parent != getpid() && released.count(parent) == 0) {
      const std::string environment = EnvironmentOf(parent);
      if (HoldsEntry(environment, kOwnerVariable, owner) && !CarriesRsyncMark(environment, owner)) {
        kill(parent, SIGUSR1);
        released.insert(parent);
      }
    }
    return true;
  });
}

bool OwnedRsyncRuns(std::string_view owner, pid_t group) {
  bool found = false;
  ForEachProcess([&](pid_t pid) {
    found = IsOwnedRsync(pid, owner, group);
    return !found;
  });
  return found;
}

}  // namespace mirvo
