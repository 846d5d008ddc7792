#pragma once

#include <string>
#include <vector>

namespace mirvo::testing {

// The smallest PE file the import walk reads: headers, then at file offset and address 0x200 one
// section of import descriptors and DLL names; the file's last byte ends the last name.
inline std::string TinyPe(int bits, const std::vector<std::string>& dlls) {
  std::string file(0x200 + (dlls.size() + 1) * 20, '\0');
  auto put = [&file](std::size_t at, std::size_t value, int width) {
    for (int i = 0; i < width; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  for (std::size_t i = 0; i < dlls.size(); ++i)
    put(0x200 + i * 20 + 12, file.size(), 4), file += dlls[i] + '\0';
  const bool plus = bits == 64;
  const std::size_t optional = 0x58, directories = optional + (plus ? 112 : 96);
  const std::size_t section = optional + (plus ? 240 : 224), sectionSize = file.size() - 0x200;
  put(0, 'M' | 'Z' << 8, 2), put(0x3C, 0x40, 4), put(0x40, 'P' | 'E' << 8, 2);
  put(0x44, plus ? 0x8664 : 0x14C, 2), put(0x46, 1, 2), put(0x54, section - optional, 2);
  put(optional, plus ? 0x20B : 0x10B, 2), put(optional + 60, 0x200, 4);
  put(directories - 4, 16, 4), put(directories + 8, 0x200, 4);  // the import directory
  put(section + 8, sectionSize, 4), put(section + 12, 0x200, 4);
  put(section + 16, sectionSize, 4), put(section + 20, 0x200, 4);
  return file;
}

}  // namespace mirvo::testing
