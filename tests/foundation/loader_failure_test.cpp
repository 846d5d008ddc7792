/*
 * Tests reading a PE file's machine and imported DLL names from raw bytes, the walk from
 * bin\rsync.exe through Cygwin DLL imports that reports missing DLLs and DLLs of the other word
 * size, and the Chinese advice built from that walk for loader exit statuses. Every test runs on a
 * FakePlatform whose files map holds the bytes, built with TinyPe, so no real disk is read.
 */
#include "foundation/loader_failure.h"

#include <gtest/gtest.h>

#include "foundation/pe_imports.h"
#include "foundation/rsync_exit.h"
#include "support/fake_platform.h"
#include "support/tiny_pe.h"

namespace mirvo {
namespace {

using Names = std::vector<std::string>;

using testing::TinyPe;

TEST(PeImports, ReadsMachineWordSizeAndDllsAndNothingFromAnyShortenedFile) {
  const std::string file = TinyPe(32, {"cygwin1.dll", "KERNEL32.dll"});
  const std::optional<PeImports> image = ReadPeImports(file);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->machine, kPeMachineX86);
  EXPECT_EQ(image->dlls, (std::vector<std::string>{"cygwin1.dll", "KERNEL32.dll"}));
  EXPECT_EQ(ReadPeImports(TinyPe(64, {}))->machine, kPeMachineX64);
  // Every prefix shorter than the whole file, down to empty, must give nullopt rather than a
  // partial result.
  for (std::size_t size = 0; size < file.size(); ++size) {
    EXPECT_FALSE(ReadPeImports(file.substr(0, size)).has_value()) << size;
  }
}

TEST(FindLoadProblem, NamesEveryCygwinDllMissingOrOfTheOtherWordSize) {
  struct Case {
    // Maps a file name inside the bin folder to its contents; the expected lists below are in the
    // order the walk finds them.
    std::map<std::string, std::string> bin;  // file name → bytes
    Names missing, otherBitness;
  } cases[] = {
      // clang-format off
      // A good chain; cygwin1.dll in the system folder, KERNEL32.dll not looked for.
      {{{"rsync.exe", TinyPe(64, {"cygwin1.dll", "cygz.dll", "KERNEL32.dll"})},
        {"cygz.dll", TinyPe(64, {"cygwin1.dll"})}}, {}, {}},
      {{{"rsync.exe", TinyPe(64, {"cygcrypto.dll", "cygxxhash-0.dll"})},
        {"cygcrypto.dll", TinyPe(64, {"CYGZ.DLL"})}}, {"CYGZ.DLL", "cygxxhash-0.dll"}, {}},
      // A DLL of the other word size is named, and its own imports are followed.
      {{{"rsync.exe", TinyPe(64, {"cygz.dll", "cygb.dll"})}, {"cygz.dll", TinyPe(32, {"cyga.dll"})},
        {"cygb.dll", TinyPe(32, {})}}, {"cyga.dll"}, {"cygz.dll", "cygb.dll"}},
      // A cycle ends, and the walk goes on after it.
      {{{"rsync.exe", TinyPe(32, {"cyga.dll", "cygc.dll"})}, {"cyga.dll", TinyPe(32, {"cygb.dll"})},
        {"cygb.dll", TinyPe(32, {"CYGA.dll"})}}, {"cygc.dll"}, {}},
      {{{"rsync.exe", TinyPe(64, {"cygz.dll"}).substr(0, 300)}}, {}, {}},
      // A file that is no PE file ends the walk with what was found before it.
      {{{"rsync.exe", TinyPe(64, {"cygy.dll", "cygz.dll", "cygc.dll"})}, {"cygz.dll", "MZ"}},
       {"cygy.dll"}, {}},
      // clang-format on
  };
  for (const Case& c : cases) {
    testing::FakePlatform platform;
    // Without this entry the first case would report cygwin1.dll as missing, since none of the
    // cases puts it in the bin folder.
    platform.files["C:\\Windows\\system32\\cygwin1.dll"] = {"MZ"};
    for (const auto& [name, bytes] : c.bin)
      platform.files["D:\\Tools\\Sync\\bin\\" + name] = {bytes};
    const LoadProblem problem = FindLoadProblem(platform);
    // The pointer difference gives the index of the failing case in the array.
    EXPECT_EQ(problem.missing, c.missing) << "case " << &c - cases;
    EXPECT_EQ(problem.otherBitness, c.otherBitness) << "case " << &c - cases;
  }
}

TEST(FindLoadProblem, ReadsOnlyTheHeadersAndTheImportTableOfALargeFile) {
  testing::FakePlatform platform;
  std::string rsync = TinyPe(64, {"cygz.dll"});
  // Eight MiB of zero bytes after a small image; the largestRead bound below shows only the
  // headers and import table are read, not the whole file.
  platform.files["D:\\Tools\\Sync\\bin\\rsync.exe"] = {rsync + std::string(8 << 20, '\0')};
  EXPECT_EQ(FindLoadProblem(platform).missing, Names{"cygz.dll"});
  EXPECT_LE(platform.largestRead, 70u * 1024);
}

TEST(ExplainLoaderFailure, SaysWhatToCopyWhereOnlyForLoaderStatuses) {
  testing::FakePlatform platform("E:\\");
  platform.files["E:\\\\bin\\rsync.exe"] = {TinyPe(64, {"cygz.dll"})};
  platform.files["E:\\bin\\cygz.dll"] = {TinyPe(32, {})};
  // A 32-bit cygz.dll beside a 64-bit rsync.exe under kBadImageStatus yields the word-size advice,
  // while status 5 yields an empty string.
  EXPECT_EQ(ExplainLoaderFailure(platform, kBadImageStatus),
            "bin 文件夹中的 cygz.dll 是 32 位的，而 rsync.exe 是 64 位的，两者不能一起使用。请把 "
            "64 位 Cygwin 的 cygz.dll 复制到 E:\\bin，替换现有的文件。");
  EXPECT_EQ(ExplainLoaderFailure(platform, 5), "");
  // With cygz.dll erased, both imports are missing and are named together, joined by 、, in import
  // order.
  platform.files["E:\\\\bin\\rsync.exe"] = {TinyPe(64, {"cygcrypto-3.dll", "cygz.dll"})};
  platform.files.erase("E:\\bin\\cygz.dll");
  EXPECT_EQ(ExplainLoaderFailure(platform, kDllNotFoundStatus),
            "bin 文件夹中缺少 rsync 需要的 cygcrypto-3.dll、cygz.dll。请从 Cygwin 的 bin 文件夹把它们"
            "复制到 E:\\bin。");
}

}  // namespace
}  // namespace mirvo
