#include "foundation/pe_imports.h"

#include <algorithm>

namespace mirvo {
namespace {

// Bounds that no real program reaches: a hostile file cannot make the reader loop or allocate
// without end.
constexpr std::uint32_t kMaxSections = 96;  // the Windows loader's own limit
constexpr std::size_t kMaxDlls = 1024;
constexpr std::size_t kMaxNameLength = 260;

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kImportDirectory = 1;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint64_t kImportDescriptorSize = 20;

// A little-endian number of `width` bytes at `at`, or nothing when the bytes end before it does.
std::optional<std::uint32_t> Number(std::string_view bytes, std::uint64_t at, int width) {
  if (at > bytes.size() || bytes.size() - at < static_cast<std::uint64_t>(width)) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::uint64_t>(i)]);
  }
  return value;
}
std::optional<std::uint32_t> U16(std::string_view bytes, std::uint64_t at) {
  return Number(bytes, at, 2);
}
std::optional<std::uint32_t> U32(std::string_view bytes, std::uint64_t at) {
  return Number(bytes, at, 4);
}

struct Section {
  std::uint32_t address = 0;  // relative virtual address of its first byte
  std::uint32_t rawSize = 0;  // how many of its bytes the file holds
  std::uint32_t rawOffset = 0;
};

// Where the bytes of a relative virtual address lie in the file.
class AddressMap {
 public:
  AddressMap(const ReadFileAt& read, std::vector<Section> sections, std::uint32_t headerSize)
      : read_(read), sections_(std::move(sections)), headerSize_(headerSize) {}

  // At most `length` of the file's bytes from the address to the end of the section that holds
  // it (fewer where the file ends first); nothing when no section's bytes in the file hold it.
  std::optional<std::string> Read(std::uint32_t address, std::size_t length) const {
    for (const Section& s : sections_) {
      if (address < s.address || address - s.address >= s.rawSize) continue;
      const std::uint64_t offset = address - s.address;
      return Bytes(std::uint64_t{s.rawOffset} + offset, std::min<std::uint64_t>(
                                                             length, s.rawSize - offset));
    }
    // The headers are mapped as they lie in the file.
    if (address < headerSize_) {
      return Bytes(address, std::min<std::uint64_t>(length, headerSize_ - address));
    }
    return std::nullopt;
  }

 private:
  std::optional<std::string> Bytes(std::uint64_t offset, std::uint64_t length) const {
    std::optional<std::string> bytes = read_(offset, static_cast<std::size_t>(length));
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
  }

  const ReadFileAt& read_;
  std::vector<Section> sections_;
  std::uint32_t headerSize_;
};

// A DLL's name: printable ASCII up to its NUL, which must lie inside the same section.
std::optional<std::string> NameAt(const AddressMap& map, std::uint32_t address) {
  std::optional<std::string> limited = map.Read(address, kMaxNameLength + 1);
  if (!limited) return std::nullopt;
  const std::size_t end = limited->find('\0');
  if (end == std::string::npos || end == 0) return std::nullopt;
  limited->resize(end);
  if (std::any_of(limited->begin(), limited->end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte > 0x7E;
      })) {
    return std::nullopt;
  }
  return limited;
}

}  // namespace

std::optional<PeImports> ReadPeImports(const ReadFileAt& read) {
  const std::optional<std::string> dos = read(0, 0x40);
  if (!dos || dos->substr(0, 2) != "MZ") return std::nullopt;
  const std::optional<std::uint32_t> peAt = U32(*dos, 0x3C);
  if (!peAt) return std::nullopt;
  // The PE signature and the COFF header, then the optional header and the section table.
  const std::optional<std::string> pe = read(*peAt, 24);
  if (!pe || pe->substr(0, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
  const std::optional<std::uint32_t> machine = U16(*pe, 4);
  const std::optional<std::uint32_t> sectionCount = U16(*pe, 6);
  const std::optional<std::uint32_t> optionalSize = U16(*pe, 20);
  if (!machine || !sectionCount || !optionalSize || *sectionCount > kMaxSections) {
    return std::nullopt;
  }
  const std::optional<std::string> headers =
      read(std::uint64_t{*peAt} + 24, *optionalSize + *sectionCount * kSectionHeaderSize);
  if (!headers) return std::nullopt;
  const std::string_view file = *headers;  // offsets below count from the optional header

  const std::optional<std::uint32_t> magic = U16(file, 0);
  if (!magic || (*magic != kPe32Magic && *magic != kPe32PlusMagic)) return std::nullopt;
  const bool plus = *magic == kPe32PlusMagic;
  // Where the two headers differ: PE32+ has no BaseOfData and 8-byte sizes of stack and heap.
  const std::uint64_t directoryCountAt = plus ? 108 : 92;
  const std::uint64_t directoriesAt = directoryCountAt + 4;
  const std::optional<std::uint32_t> headerSize = U32(file, 60);
  const std::optional<std::uint32_t> directoryCount = U32(file, directoryCountAt);
  if (!headerSize || !directoryCount || *optionalSize < directoriesAt) return std::nullopt;

  PeImports result;
  result.machine = static_cast<std::uint16_t>(*machine);
  result.bits = plus ? 64 : 32;

  std::vector<Section> sections;
  const std::uint64_t table = *optionalSize;
  for (std::uint32_t i = 0; i < *sectionCount; ++i) {
    const std::uint64_t at = table + i * kSectionHeaderSize;
    const std::optional<std::uint32_t> address = U32(file, at + 12);
    const std::optional<std::uint32_t> rawSize = U32(file, at + 16);
    const std::optional<std::uint32_t> rawOffset = U32(file, at + 20);
    if (!address || !rawSize || !rawOffset) return std::nullopt;
    sections.push_back({*address, *rawSize, *rawOffset});
  }

  // The import directory's entry must lie inside the optional header the file declares.
  const std::uint64_t importEntry = directoriesAt + kImportDirectory * 8;
  if (*directoryCount <= kImportDirectory || *optionalSize < importEntry + 8) return result;
  const std::optional<std::uint32_t> importAddress = U32(file, importEntry);
  if (!importAddress) return std::nullopt;
  if (*importAddress == 0) return result;

  const AddressMap map(read, std::move(sections), *headerSize);
  // One 20-byte descriptor per DLL; one whose name and address table are both zero ends the list.
  const std::optional<std::string> descriptors =
      map.Read(*importAddress, (kMaxDlls + 1) * kImportDescriptorSize);
  if (!descriptors) return std::nullopt;
  for (std::size_t i = 0;; ++i) {
    if (i == kMaxDlls) return std::nullopt;
    const std::uint64_t at = i * kImportDescriptorSize;
    const std::optional<std::uint32_t> nameAddress = U32(*descriptors, at + 12);
    const std::optional<std::uint32_t> thunks = U32(*descriptors, at + 16);
    if (!nameAddress || !thunks) return std::nullopt;
    if (*nameAddress == 0 && *thunks == 0) break;
    std::optional<std::string> name = NameAt(map, *nameAddress);
    if (!name) return std::nullopt;
    result.dlls.push_back(std::move(*name));
  }
  return result;
}

std::optional<PeImports> ReadPeImports(std::string_view file) {
  return ReadPeImports([file](std::uint64_t offset, std::size_t length) {
    if (offset > file.size()) return std::optional<std::string>(std::string());
    return std::optional<std::string>(std::string(file.substr(offset, length)));
  });
}

}  // namespace mirvo
