/*
 * Reads the fields of /proc/PID/stat that process ownership needs, and builds and parses the
 * "PID:START" owner text. ParseProcessStat walks the blank-separated fields after the last ")".
 * ReadProcessStat feeds it one read of the file, and ProcessStartTime and ThisProcessAsOwner build
 * on that. ParseOwner turns the owner text back into its two numbers.
 */
#include "foundation/posix/owner_identity.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace mirvo {
namespace {

// The number at the start of text, as the type asks; false when there is none.
template <class Number>
bool LeadingNumber(std::string_view text, Number& value) {
  // from_chars stops at the first non-digit, so the rest of the fields after the number is
  // ignored; it fails when the text does not start with a digit.
  return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc{};
}

}  // namespace

std::optional<ProcessStat> ParseProcessStat(std::string_view text) {
  std::size_t at = text.rfind(')');
  // At least a space and the state letter must follow the ")".
  if (at == std::string_view::npos || at + 2 >= text.size() || text[at + 1] != ' ') {
    return std::nullopt;
  }
  ProcessStat stat;
  stat.state = text[at + 2];
  // Field 3 is the state; the parent is field 4, the group 5, the start time 22.
  std::string_view fields = text.substr(at + 2);
  // For "12 (a b) S 1 12 ...", fields starts at "S" (field 3), and one skip brings "1" (the
  // parent, field 4). The loop breaks at field 22 before looking for a space, so the text may end
  // right after the start time.
  for (int field = 3; field <= 22; ++field) {
    const bool parsed = field == 4    ? LeadingNumber(fields, stat.parent)
                        : field == 5  ? LeadingNumber(fields, stat.group)
                        : field == 22 ? LeadingNumber(fields, stat.start)
                                      : true;
    if (!parsed) return std::nullopt;
    if (field == 22) break;
    std::size_t space = fields.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    fields.remove_prefix(space + 1);
  }
  return stat;
}

std::optional<ProcessStat> ReadProcessStat(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Only a single read of at most 1024 bytes is parsed.
  char buffer[1024];
  ssize_t n;
  do {
    n = read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  close(fd);
  if (n <= 0) return std::nullopt;
  return ParseProcessStat(std::string_view(buffer, static_cast<std::size_t>(n)));
}

std::optional<unsigned long long> ProcessStartTime(pid_t pid) {
  std::optional<ProcessStat> stat = ReadProcessStat(pid);
  if (!stat) return std::nullopt;
  return stat->start;
}

const std::string& ThisProcessAsOwner() {
  // Computed once, on the first call; when the start time cannot be read the owner stays empty for
  // the life of the process.
  static const std::string owner = [] {
    std::optional<unsigned long long> start = ProcessStartTime(getpid());
    return start ? std::to_string(getpid()) + ":" + std::to_string(*start) : std::string();
  }();
  return owner;
}

std::optional<OwnerIdentity> ParseOwner(std::string_view text) {
  OwnerIdentity owner;
  const char* end = text.data() + text.size();
  auto [colon, error] = std::from_chars(text.data(), end, owner.pid);
  // "123:456" gives pid 123 and start 456; the pid must be positive and followed directly by ':'.
  if (error != std::errc{} || colon == end || *colon != ':' || owner.pid <= 0) return std::nullopt;
  auto [last, error2] = std::from_chars(colon + 1, end, owner.start);
  // "123:" fails because no digit follows the colon, and "123:45x" fails because the number does
  // not reach the end.
  if (error2 != std::errc{} || last != end || last == colon + 1) return std::nullopt;
  return owner;
}

// Through syscall(): the C library's declaration is not usable from C++ everywhere. A pidfd is
// always close-on-exec.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace mirvo
