/*
 * Tests the text forms that tie a process to the program that owns it: the pid:start owner string,
 * the kernel's per-process stat line, and a NUL-separated environment block searched for the rsync
 * mark. Each test runs a table of cases through the parser. Where a case is accepted, each field
 * is checked. The stat test ends by reading this process's own stat and checking that
 * ThisProcessAsOwner is built from its pid and start time.
 */
#include "foundation/posix/owner_identity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "foundation/posix/owned_processes.h"

namespace mirvo {
namespace {

// Only a decimal pid, a colon and a decimal start are accepted. Pid 0, a sign, a space, a trailing
// character, a third field, an empty text or a 14-digit pid are refused.
TEST(ParseOwner, TakesOnlyPidColonStart) {
  struct Case {
    const char* text;
    bool ok;
    pid_t pid;
    unsigned long long start;
  } cases[] = {
      {"42:9001", true, 42, 9001}, {"1:0", true, 1, 0},       {"0:5", false, 0, 0},
      {"-3:5", false, 0, 0},       {"42:", false, 0, 0},      {":9001", false, 0, 0},
      {"42", false, 0, 0},         {"42:9001x", false, 0, 0}, {"42 :9001", false, 0, 0},
      {"42:9001:7", false, 0, 0},  {"", false, 0, 0},         {"99999999999999:1", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<OwnerIdentity> owner = ParseOwner(c.text);
    ASSERT_EQ(owner.has_value(), c.ok) << c.text;
    // A refused text has no fields to compare.
    if (!c.ok) continue;
    EXPECT_EQ(owner->pid, c.pid) << c.text;
    EXPECT_EQ(owner->start, c.start) << c.text;
  }
}

// The command name sits in parentheses and may itself hold ") ", so fields are counted from the
// last closing parenthesis. For example, "12 (a) b) (c) Z 7 8 8" gives state Z, parent 7 and group
// 8.
TEST(ParseProcessStat, ReadsStateParentGroupAndStartAfterTheLastParenthesis) {
  // Only the sixteenth value of the tail is nonzero: field 22, the start time 5577. Every accepted
  // case should therefore report 5577.
  const std::string tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5577 0 0\n";  // fields 7 to 24
  struct Case {
    std::string text;
    bool ok;
    char state;
    pid_t parent, group;
    unsigned long long start;
  } cases[] = {
      {"12 (rsync.exe) S 1 12 12" + tail, true, 'S', 1, 12, 5577},
      {"12 (a) b) (c) Z 7 8 8" + tail, true, 'Z', 7, 8, 5577},  // a name with ") "
      {"12 (x y) R 3 4 4" + tail, true, 'R', 3, 4, 5577},
      {"12 (rsync.exe) S 1 12", false, '?', 0, 0, 0},  // cut off before the start time
      {"12 rsync.exe S 1 12 12" + tail, false, '?', 0, 0, 0},
      {"12 (rsync.exe)", false, '?', 0, 0, 0},
      {"12 (rsync.exe) S x 12 12" + tail, false, '?', 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::optional<ProcessStat> stat = ParseProcessStat(c.text);
    ASSERT_EQ(stat.has_value(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(stat->state, c.state) << c.text;
    EXPECT_EQ(stat->parent, c.parent) << c.text;
    EXPECT_EQ(stat->group, c.group) << c.text;
    EXPECT_EQ(stat->start, c.start) << c.text;
  }
  // And this process's own, as the kernel writes it.
  std::optional<ProcessStat> own = ReadProcessStat(getpid());
  ASSERT_TRUE(own);
  // The parent and group read from the kernel's file must match the system calls. The owner string
  // must be the pid, a colon and that start time.
  EXPECT_EQ(own->parent, getppid());
  EXPECT_EQ(own->group, getpgrp());
  EXPECT_EQ(ThisProcessAsOwner(), std::to_string(getpid()) + ":" + std::to_string(own->start));
}

// The mark counts only as a whole entry (NUL-terminated, or the last one unterminated) whose name
// is exactly MIRVO_RSYNC_OF and whose value equals the owner. A value that merely begins alike, a
// longer name, or the text inside another variable's value does not count.
TEST(CarriesRsyncMark, OnlyTheWholeEntryOfThisOwner) {
  using namespace std::string_literals;
  struct Case {
    std::string environment;
    bool carries;
  } cases[] = {
      {"A=1\0MIRVO_RSYNC_OF=42:9001\0B=2\0"s, true},
      {"MIRVO_RSYNC_OF=42:9001"s, true},
      {"MIRVO_RSYNC_OF=42:90011\0"s, false},  // another owner whose text begins alike
      {"MIRVO_RSYNC_OF=142:9001\0"s, false},
      {"MIRVO_OWNER=42:9001\0"s, false},  // named the owner, not marked by the launcher
      {"XMIRVO_RSYNC_OF=42:9001\0"s, false},
      {"A=MIRVO_RSYNC_OF=42:9001\0"s, false},
      {""s, false},  // another user's process, or a zombie: nothing readable
  };
  for (const Case& c : cases) EXPECT_EQ(CarriesRsyncMark(c.environment, "42:9001"), c.carries);
  // An empty mark value is not taken as a match, even when the owner asked about is empty too.
  EXPECT_FALSE(CarriesRsyncMark("MIRVO_RSYNC_OF=\0"s, ""));
}

}  // namespace
}  // namespace mirvo
