#pragma once

#include <string>

namespace mirvo {

// What rsync's exit status means, in the words the user reads: rsync's documented exit values,
// 127 (the program could not be found) and 137 (ended by force); any other status reads
// "退出状态 N".
std::string RsyncExitMeaning(int status);

// The status of a command whose window the user closed: cmd.exe ends with STATUS_CONTROL_C_EXIT,
// and on POSIX the terminal's shell ends by SIGHUP before it can tell rsync's status.
inline constexpr int kClosedConsoleStatus = static_cast<int>(0xC000013Au);
inline constexpr int kHungUpStatus = 128 + 1;
bool ClosedWithItsWindow(int status);

// How Windows ends a program it could not load, before the program runs at all: a DLL it imports
// is not found, a file is not a program for this machine (a 32-bit and a 64-bit file mixed), or a
// DLL failed to initialise. On Windows the daemon's cmd.exe ends with rsync.exe's status.
inline constexpr int kDllNotFoundStatus = static_cast<int>(0xC0000135u);
inline constexpr int kBadImageStatus = static_cast<int>(0xC000007Bu);
inline constexpr int kDllInitFailedStatus = static_cast<int>(0xC0000142u);
bool IsLoaderStatus(int status);

// The status as the user reads it: a Windows status (a loader status, a closed console window) in
// hex as Windows documents it ("0xC0000135"), never as the negative number it is as an int; an
// exit status in decimal.
std::string StatusNumber(int status);

// "退出状态 5：<meaning>", or only "退出状态 N" when the status has no documented meaning.
std::string DescribeRsyncExit(int status);

}  // namespace mirvo
