#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvo {

// Machine values of a PE file's COFF header.
inline constexpr std::uint16_t kPeMachineX86 = 0x014C;
inline constexpr std::uint16_t kPeMachineX64 = 0x8664;

// What the Windows loader needs before a program runs: the program's machine and word size, and the
// DLLs it names in its import directory, in the order the file lists them.
struct PeImports {
  std::uint16_t machine = 0;  // kPeMachineX86, kPeMachineX64 or any other value the file holds
  int bits = 0;               // 32 or 64, from the optional header
  std::vector<std::string> dlls;
};

// Up to `length` bytes of a file from `offset`: fewer, or none, where the file ends first; nothing
// when the file cannot be read.
using ReadFileAt = std::function<std::optional<std::string>(std::uint64_t offset, std::size_t length)>;

// Reads a PE file (an .exe or a .dll) through `read`, asking only for the bytes the import walk
// needs: the headers, the import descriptors and the DLL names, each read bounded (never more
// than 70 KiB at once, whatever the file's size). The bytes are untrusted: anything that is not a
// well-formed PE file, or points outside the file, gives nothing. Delay-loaded DLLs are not listed.
std::optional<PeImports> ReadPeImports(const ReadFileAt& read);
// The same, of a file's bytes in memory.
std::optional<PeImports> ReadPeImports(std::string_view file);

}  // namespace mirvo
