#include "foundation/loader_failure.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "foundation/names.h"
#include "foundation/pe_imports.h"
#include "foundation/rsync_exit.h"

namespace mirvo {
namespace {

// rsync 3.2 loads seven Cygwin DLLs, two levels deep; cygwin1.dll is 3.5 MB.
constexpr std::size_t kMaxFiles = 64;
constexpr int kMaxDepth = 16;
constexpr std::uint64_t kMaxFileSize = 256ull * 1024 * 1024;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A Cygwin DLL that the loader looks for beside rsync.exe: a plain file name, never a path.
bool IsCygwinDll(std::string_view name) {
  const std::string lower = Lower(name);
  return lower.size() > 7 && lower.compare(0, 3, "cyg") == 0 &&
         lower.compare(lower.size() - 4, 4, ".dll") == 0 &&
         lower.find_first_of("\\/:") == std::string::npos;
}

// The bin folder as the user finds it: a folder at a drive root (E:\) gives E:\bin.
std::string BinFolder(const Platform& platform) {
  std::string folder = platform.ProgramFolder();
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + "\\bin";
}

std::optional<PeImports> ReadImage(const Platform& platform, const std::string& path) {
  Result<std::uint64_t> size = platform.FileSize(path);
  if (!size.ok() || size.value() > kMaxFileSize) return std::nullopt;
  Result<std::string> bytes = platform.ReadFileBytes(path);
  if (!bytes.ok()) return std::nullopt;
  return ReadPeImports(bytes.value());
}

class Search {
 public:
  Search(const Platform& platform, int bits)
      : platform_(platform),
        bin_(BinFolder(platform)),
        system_(platform.SystemFolder()),
        bits_(bits) {}

  // Depth first, each DLL's imports before the next DLL, as the loader resolves them.
  void Follow(const std::vector<std::string>& imports, int depth) {
    for (const std::string& dll : imports) {
      if (done_) return;
      if (!IsCygwinDll(dll) || !seen_.insert(Lower(dll)).second) continue;
      if (seen_.size() > kMaxFiles || depth > kMaxDepth) return Stop({});
      const std::string path = bin_ + "\\" + dll;
      if (!platform_.FileExists(path)) {
        if (!system_.empty() && platform_.FileExists(system_ + "\\" + dll)) continue;
        return Stop({LoadProblem::Kind::Missing, dll, bits_});
      }
      const std::optional<PeImports> image = ReadImage(platform_, path);
      if (!image) return Stop({});
      if (image->bits != bits_) return Stop({LoadProblem::Kind::OtherBitness, dll, bits_});
      Follow(image->dlls, depth + 1);
    }
  }

  const LoadProblem& problem() const { return problem_; }

 private:
  void Stop(LoadProblem problem) {
    problem_ = std::move(problem);
    done_ = true;
  }

  const Platform& platform_;
  const std::string bin_;
  const std::string system_;
  const int bits_;
  std::set<std::string> seen_;  // lower case: Windows compares file names without case
  LoadProblem problem_;
  bool done_ = false;
};

}  // namespace

LoadProblem FindLoadProblem(const Platform& platform) {
  const std::optional<PeImports> rsync =
      ReadImage(platform, platform.ProgramFolder() + std::string(kRsyncExecutableName));
  if (!rsync) return {};
  Search search(platform, rsync->bits);
  search.Follow(rsync->dlls, 0);
  return search.problem();
}

std::string ExplainLoaderFailure(const Platform& platform, int status) {
  if (!IsLoaderStatus(status)) return {};
  const std::string bin = BinFolder(platform);
  const LoadProblem problem = FindLoadProblem(platform);
  const std::string& file = problem.file;
  switch (problem.kind) {
    case LoadProblem::Kind::Missing:
      return "bin 文件夹中缺少 rsync 需要的 " + file + "。请把 Cygwin 的 " + file + " 复制到 " +
             bin + "。";
    case LoadProblem::Kind::OtherBitness: {
      const std::string bits = std::to_string(problem.bits);
      const std::string other = problem.bits == 64 ? "32" : "64";
      return "bin 文件夹中的 " + file + " 是 " + other + " 位的，而 rsync.exe 是 " + bits +
             " 位的，两者不能一起使用。请把 " + bits + " 位 Cygwin 的 " + file + " 复制到 " + bin +
             "，替换现有的文件。";
    }
    case LoadProblem::Kind::None:
      break;
  }
  if (status == kDllNotFoundStatus) {
    return RsyncExitMeaning(status) +
           "。请把 Cygwin 的 bin 文件夹中 rsync.exe 需要的 DLL 全部复制到 " + bin + "。";
  }
  return RsyncExitMeaning(status) +
         "。请从同一个 Cygwin 的 bin 文件夹，把 rsync.exe 和它需要的全部 DLL 重新复制到 " + bin +
         "。";
}

}  // namespace mirvo
