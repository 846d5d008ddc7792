// Any bytes as a PE file. What is read of a file found whole does not change when bytes follow it
// (an import walk that strayed past what it needs would see them), and no read asks for more than
// the walk's bound at once.

#include "foundation/pe_imports.h"
#include "fuzz_support.h"

namespace {

struct Reading {
  std::optional<mirvo::PeImports> imports;
  std::size_t largest = 0;
};

Reading ReadThrough(std::string_view file) {
  Reading reading;
  reading.imports = mirvo::ReadPeImports(
      [&](std::uint64_t offset, std::size_t length) -> std::optional<std::string> {
        reading.largest = std::max(reading.largest, length);
        if (offset >= file.size()) return std::string();
        return std::string(file.substr(static_cast<std::size_t>(offset), length));
      });
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const Reading whole = ReadThrough(file);
  FUZZ_CHECK(whole.largest <= 70 * 1024, std::to_string(whole.largest));
  if (!whole.imports) return 0;
  const Reading followed = ReadThrough(std::string(file) + std::string(4096, '\xFF'));
  FUZZ_CHECK(followed.imports && followed.imports->machine == whole.imports->machine &&
                 followed.imports->bits == whole.imports->bits &&
                 followed.imports->dlls == whole.imports->dlls,
             "bytes after the file changed what was read");
  return 0;
}
