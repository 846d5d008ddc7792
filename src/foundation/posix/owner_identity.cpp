#include "foundation/posix/owner_identity.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>

namespace mirvo {

std::optional<unsigned long long> ProcessStartTime(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces and parentheses: the fields start after the last ")".
  std::size_t at = stat.rfind(')');
  if (at == std::string::npos) return std::nullopt;
  // After the name come the state (field 3) and so on; the start time is field 22.
  for (int field = 2; field < 22; ++field) {
    at = stat.find(' ', at + 1);
    if (at == std::string::npos) return std::nullopt;
  }
  unsigned long long start = 0;
  const char* end = stat.data() + stat.size();
  if (std::from_chars(stat.data() + at + 1, end, start).ec != std::errc{}) return std::nullopt;
  return start;
}

std::string ThisProcessAsOwner() {
  std::optional<unsigned long long> start = ProcessStartTime(getpid());
  if (!start) return {};
  return std::to_string(getpid()) + ":" + std::to_string(*start);
}

std::optional<OwnerIdentity> ParseOwner(std::string_view text) {
  OwnerIdentity owner;
  const char* end = text.data() + text.size();
  auto [colon, error] = std::from_chars(text.data(), end, owner.pid);
  if (error != std::errc{} || colon == end || *colon != ':' || owner.pid <= 0) return std::nullopt;
  auto [last, error2] = std::from_chars(colon + 1, end, owner.start);
  if (error2 != std::errc{} || last != end || last == colon + 1) return std::nullopt;
  return owner;
}

}  // namespace mirvo
