#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirvo::testing {

// The smallest PE file the loader's import walk reads: headers at 0, one section at file offset
// and address 0x200 holding the import descriptors and then the DLL names, the last byte of the
// file being the last name's NUL.
inline std::string TinyPe(int bits, const std::vector<std::string>& dlls) {
  std::string file(0x200, '\0');
  auto put = [&file](std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  const std::size_t optional = 0x40 + 24, optionalSize = bits == 64 ? 240 : 224;
  const std::size_t directories = optional + (bits == 64 ? 112 : 96);
  file[0] = 'M', file[1] = 'Z', put(0x3C, 0x40, 4);
  file[0x40] = 'P', file[0x41] = 'E';
  put(0x44, bits == 64 ? 0x8664 : 0x14C, 2), put(0x46, 1, 2), put(0x54, optionalSize, 2);
  put(optional, bits == 64 ? 0x20B : 0x10B, 2), put(optional + 60, 0x200, 4);
  put(directories - 4, 16, 4), put(directories + 8, 0x200, 4);  // the import directory
  std::string section((dlls.size() + 1) * 20, '\0');
  for (std::size_t i = 0; i < dlls.size(); ++i) {
    const std::uint32_t name = static_cast<std::uint32_t>(0x200 + section.size());
    for (int b = 0; b < 4; ++b) section[i * 20 + 12 + b] = static_cast<char>(name >> (8 * b));
    section += dlls[i] + '\0';
  }
  const std::size_t table = optional + optionalSize;
  put(table + 8, static_cast<std::uint32_t>(section.size()), 4), put(table + 12, 0x200, 4);
  put(table + 16, static_cast<std::uint32_t>(section.size()), 4), put(table + 20, 0x200, 4);
  return file + section;
}

}  // namespace mirvo::testing
