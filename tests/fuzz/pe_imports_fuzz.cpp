// Any bytes as bin\rsync.exe, and as every Cygwin DLL it names whose name has an even length (the
// others are missing): the reader gives either nothing or names a loader could look up, and the
// search for the DLL that keeps rsync from loading ends, naming only a DLL the file lists.

#include <algorithm>

#include "foundation/loader_failure.h"
#include "foundation/pe_imports.h"
#include "foundation/rsync_exit.h"
#include "fuzz_support.h"
#include "support/fake_platform.h"

namespace mirvo::fuzz {
namespace {

class InputAsBin : public testing::FakePlatform {
 public:
  explicit InputAsBin(std::string_view input) : input_(input) {}
  bool FileExists(const std::string& path) const override {
    return path.size() % 2 == 0 || path.ends_with("rsync.exe");
  }
  Result<std::uint64_t> FileSize(const std::string&) const override {
    return std::uint64_t{input_.size()};
  }
  Result<std::string> ReadFileBytes(const std::string&) const override { return input_; }

 private:
  std::string input_;
};

}  // namespace
}  // namespace mirvo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using mirvo::fuzz::Visible;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::optional<mirvo::PeImports> image = mirvo::ReadPeImports(input);
  if (image) {
    FUZZ_CHECK(image->bits == 32 || image->bits == 64, std::to_string(image->bits));
    FUZZ_CHECK(image->dlls.size() <= 1024, std::to_string(image->dlls.size()));
    for (const std::string& dll : image->dlls) {
      const bool printable = std::all_of(dll.begin(), dll.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E;
      });
      FUZZ_CHECK(!dll.empty() && dll.size() <= 260 && printable, Visible(dll));
    }
  }

  mirvo::fuzz::InputAsBin platform(input);
  const mirvo::LoadProblem problem = mirvo::FindLoadProblem(platform);
  if (problem.kind != mirvo::LoadProblem::Kind::None) {
    FUZZ_CHECK(image && std::count(image->dlls.begin(), image->dlls.end(), problem.file) != 0,
               Visible(problem.file));
  }
  const std::string said = mirvo::ExplainLoaderFailure(platform, mirvo::kDllNotFoundStatus);
  FUZZ_CHECK(said.find(problem.file) != std::string::npos, Visible(said));
  return 0;
}
