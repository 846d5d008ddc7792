/*
 * Reads bin\rsync.exe's imports through bounded file reads, walks its Cygwin DLLs against bin and
 * the system folder, and turns what the walk found into one Chinese line of advice for a loader
 * status. FindLoadProblem gives nothing when rsync.exe itself cannot be read as a PE file, and
 * ExplainLoaderFailure then falls back to advice chosen by the status alone.
 */
#include "foundation/loader_failure.h"

#include <optional>

#include "foundation/import_walk.h"
#include "foundation/names.h"
#include "foundation/pe_imports.h"
#include "foundation/rsync_exit.h"

namespace mirvo {
namespace {

// The bin folder as the user finds it: a folder at a drive root (E:\) gives E:\bin.
std::string BinFolder(const Platform& platform) {
  std::string folder = platform.ProgramFolder();
  // ProgramFolder keeps its separator only at a root: "E:\" becomes "E:", so the result is
  // "E:\bin" and not "E:\\bin".
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder + "\\bin";
}

std::optional<PeImports> ReadImage(const Platform& platform, const std::string& path) {
  return ReadPeImports([&](std::uint64_t offset, std::size_t length) -> std::optional<std::string> {
    Result<std::string> bytes = platform.ReadFileRange(path, offset, length);
    if (!bytes.ok()) return std::nullopt;
    return std::move(bytes.value());
  });
}

// "a.dll、b.dll"
std::string Names(const std::vector<std::string>& files) {
  std::string names;
  // The ideographic comma joins the names; one name gives just that name, and none gives an empty
  // string.
  for (const std::string& file : files) names += (names.empty() ? "" : "、") + file;
  return names;
}

}  // namespace

LoadProblem FindLoadProblem(const Platform& platform) {
  const std::optional<PeImports> rsync =
      ReadImage(platform, platform.ProgramFolder() + std::string(kRsyncExecutableName));
  if (!rsync) return {};
  const std::string bin = BinFolder(platform);
  const std::string system = platform.SystemFolder();
  const ImportWalk walk = WalkCygwinImports(*rsync, [&](const std::string& dll) {
    const std::string path = bin + "\\" + dll;
    if (platform.FileExists(path)) return FoundDll{FoundDll::Where::Beside, ReadImage(platform, path)};
    if (!system.empty() && platform.FileExists(system + "\\" + dll)) {
      return FoundDll{FoundDll::Where::System, std::nullopt};
    }
    return FoundDll{};
  });
  // A walk cut short by an unreadable DLL or a chain too long still reports what it named before
  // it ended.
  return {walk.missing, walk.otherBitness, rsync->bits};
}

std::string ExplainLoaderFailure(const Platform& platform, int status) {
  if (!IsLoaderStatus(status)) return {};
  const std::string bin = BinFolder(platform);
  const LoadProblem problem = FindLoadProblem(platform);
  std::string text;
  if (!problem.missing.empty()) {
    const char* them = problem.missing.size() == 1 ? "它" : "它们";
    text += "bin 文件夹中缺少 rsync 需要的 " + Names(problem.missing) +
            "。请从 Cygwin 的 bin 文件夹把" + them + "复制到 " + bin + "。";
  }
  if (!problem.otherBitness.empty()) {
    const std::string bits = std::to_string(problem.bits);
    // Any word size other than 64 is taken as 32, so the other size named is 64.
    const std::string other = problem.bits == 64 ? "32" : "64";
    const std::string files = Names(problem.otherBitness);
    text += "bin 文件夹中的 " + files + " 是 " + other + " 位的，而 rsync.exe 是 " + bits +
            " 位的，两者不能一起使用。请把 " + bits + " 位 Cygwin 的 " + files + " 复制到 " + bin +
            "，替换现有的文件。";
  }
  // Both problems can show together, one sentence after the other; only when the files show
  // neither is the status's own advice used.
  if (!text.empty()) return text;
  if (status == kDllNotFoundStatus) {
    return RsyncExitMeaning(status) +
           "。请把 Cygwin 的 bin 文件夹中 rsync.exe 需要的 DLL 全部复制到 " + bin + "。";
  }
  return RsyncExitMeaning(status) +
         "。请从同一个 Cygwin 的 bin 文件夹，把 rsync.exe 和它需要的全部 DLL 重新复制到 " + bin +
         "。";
}

}  // namespace mirvo
