#include "foundation/loader_failure.h"

#include <gtest/gtest.h>

#include "foundation/pe_imports.h"
#include "foundation/rsync_exit.h"
#include "support/fake_platform.h"
#include "support/pe_builder.h"

namespace mirvo {
namespace {

using testing::TinyPe;
using Kind = LoadProblem::Kind;
const std::string kBin = "D:\\Tools\\Sync\\bin\\";

TEST(PeImports, ReadsMachineWordSizeAndDllsAndNothingFromAnyShortenedFile) {
  const std::string file = TinyPe(64, {"cygwin1.dll", "KERNEL32.dll"});
  const std::optional<PeImports> image = ReadPeImports(file);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->machine, kPeMachineX64);
  EXPECT_EQ(image->bits, 64);
  EXPECT_EQ(image->dlls, (std::vector<std::string>{"cygwin1.dll", "KERNEL32.dll"}));
  EXPECT_EQ(ReadPeImports(TinyPe(32, {"a.dll"}))->machine, kPeMachineX86);
  // The last byte is the last name's end, so every shorter file is cut somewhere that matters.
  for (std::size_t size = 0; size < file.size(); ++size) {
    EXPECT_FALSE(ReadPeImports(file.substr(0, size)).has_value()) << size;
  }
}

TEST(FindLoadProblem, NamesTheFirstCygwinDllMissingOrOfTheOtherWordSize) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> bin;  // file name → bytes
    Kind kind;
    const char* file;
  } cases[] = {
      {"a good chain, system DLLs not looked for",
       {{"rsync.exe", TinyPe(64, {"cygwin1.dll", "cygz.dll", "KERNEL32.dll"})},
        {"cygwin1.dll", TinyPe(64, {"ntdll.dll"})},
        {"cygz.dll", TinyPe(64, {"cygwin1.dll"})}},
       Kind::None,
       ""},
      {"missing beside rsync.exe",
       {{"rsync.exe", TinyPe(64, {"cygwin1.dll", "cygxxhash-0.dll"})},
        {"cygwin1.dll", TinyPe(64, {})}},
       Kind::Missing,
       "cygxxhash-0.dll"},
      {"missing below a DLL, before rsync.exe's next one",
       {{"rsync.exe", TinyPe(64, {"cygcrypto-1.1.dll", "cygiconv-2.dll"})},
        {"cygcrypto-1.1.dll", TinyPe(64, {"CYGZ.DLL"})}},
       Kind::Missing,
       "CYGZ.DLL"},
      {"in the system folder counts as found",
       {{"rsync.exe", TinyPe(64, {"cygwin1.dll"})}},
       Kind::None,
       ""},
      {"32-bit DLL beside 64-bit rsync",
       {{"rsync.exe", TinyPe(64, {"cygz.dll"})}, {"cygz.dll", TinyPe(32, {})}},
       Kind::OtherBitness,
       "cygz.dll"},
      {"a cycle ends, and the search goes on after it",
       {{"rsync.exe", TinyPe(32, {"cyga.dll", "cygc.dll"})},
        {"cyga.dll", TinyPe(32, {"cygb.dll"})},
        {"cygb.dll", TinyPe(32, {"cyga.dll", "CYGB.dll"})}},
       Kind::Missing,
       "cygc.dll"},
      {"truncated rsync.exe",
       {{"rsync.exe", TinyPe(64, {"cygxxhash-0.dll"}).substr(0, 300)}},
       Kind::None,
       ""},
      {"corrupt DLL ends the search",
       {{"rsync.exe", TinyPe(64, {"cygz.dll", "cygx.dll"})}, {"cygz.dll", "MZ"}},
       Kind::None,
       ""},
      {"a path is no DLL name", {{"rsync.exe", TinyPe(64, {"cyg\\..\\x.dll"})}}, Kind::None, ""},
  };
  for (const Case& c : cases) {
    testing::FakePlatform platform;
    platform.files["C:\\Windows\\system32\\cygwin1.dll"] = {"MZ"};
    for (const auto& [name, bytes] : c.bin) platform.files[kBin + name] = {bytes};
    const LoadProblem problem = FindLoadProblem(platform);
    EXPECT_EQ(problem.kind, c.kind) << c.name;
    EXPECT_EQ(problem.file, c.file) << c.name;
  }
}

TEST(ExplainLoaderFailure, SaysWhatToCopyWhereOnlyForLoaderStatuses) {
  testing::FakePlatform platform("E:\\");
  platform.files["E:\\\\bin\\rsync.exe"] = {TinyPe(64, {"cygz.dll", "cygxxhash-0.dll"})};
  platform.files["E:\\bin\\cygz.dll"] = {TinyPe(32, {})};
  EXPECT_EQ(ExplainLoaderFailure(platform, kBadImageStatus),
            "bin 文件夹中的 cygz.dll 是 32 位的，而 rsync.exe 是 64 位的，两者不能一起使用。请把 "
            "64 位 Cygwin 的 cygz.dll 复制到 E:\\bin，替换现有的文件。");
  platform.files.erase("E:\\bin\\cygz.dll");
  EXPECT_EQ(ExplainLoaderFailure(platform, kDllNotFoundStatus),
            "bin 文件夹中缺少 rsync 需要的 cygz.dll。请把 Cygwin 的 cygz.dll 复制到 E:\\bin。");
  platform.files.clear();
  EXPECT_NE(ExplainLoaderFailure(platform, kDllInitFailedStatus).find("初始化失败"),
            std::string::npos);
  EXPECT_EQ(ExplainLoaderFailure(platform, 5), "");
  EXPECT_EQ(StatusNumber(kDllNotFoundStatus), "0xC0000135");
  EXPECT_EQ(StatusNumber(-1), "-1");
}

}  // namespace
}  // namespace mirvo
