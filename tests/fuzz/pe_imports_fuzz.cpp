// Any bytes as a PE file: nothing, or a word size of 32 or 64 and at most 1024 DLL names, each of
// 1 to 260 printable ASCII characters.

#include <algorithm>

#include "foundation/pe_imports.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<mirvo::PeImports> image =
      mirvo::ReadPeImports(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!image) return 0;
  FUZZ_CHECK(image->bits == 32 || image->bits == 64, std::to_string(image->bits));
  FUZZ_CHECK(image->dlls.size() <= 1024, std::to_string(image->dlls.size()));
  for (const std::string& dll : image->dlls) {
    const bool ascii =
        std::all_of(dll.begin(), dll.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    FUZZ_CHECK(!dll.empty() && dll.size() <= 260 && ascii, mirvo::fuzz::Visible(dll));
  }
  return 0;
}
