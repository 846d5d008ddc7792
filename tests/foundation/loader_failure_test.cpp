#include "foundation/loader_failure.h"

#include <gtest/gtest.h>

#include "foundation/pe_imports.h"
#include "foundation/rsync_exit.h"
#include "support/fake_platform.h"

namespace mirvo {
namespace {

using Kind = LoadProblem::Kind;

// The smallest PE file the import walk reads: headers, then at file offset and address 0x200 one
// section of import descriptors and DLL names; the file's last byte ends the last name.
std::string TinyPe(int bits, const std::vector<std::string>& dlls) {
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

TEST(PeImports, ReadsMachineWordSizeAndDllsAndNothingFromAnyShortenedFile) {
  const std::string file = TinyPe(32, {"cygwin1.dll", "KERNEL32.dll"});
  const std::optional<PeImports> image = ReadPeImports(file);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->machine, kPeMachineX86);
  EXPECT_EQ(image->dlls, (std::vector<std::string>{"cygwin1.dll", "KERNEL32.dll"}));
  EXPECT_EQ(ReadPeImports(TinyPe(64, {}))->machine, kPeMachineX64);
  for (std::size_t size = 0; size < file.size(); ++size) {
    EXPECT_FALSE(ReadPeImports(file.substr(0, size)).has_value()) << size;
  }
}

TEST(FindLoadProblem, NamesTheFirstCygwinDllMissingOrOfTheOtherWordSize) {
  struct Case {
    std::map<std::string, std::string> bin;  // file name → bytes
    Kind kind;
    const char* file;
  } cases[] = {
      // clang-format off
      // A good chain; cygwin1.dll in the system folder, KERNEL32.dll not looked for.
      {{{"rsync.exe", TinyPe(64, {"cygwin1.dll", "cygz.dll", "KERNEL32.dll"})},
        {"cygz.dll", TinyPe(64, {"cygwin1.dll"})}}, Kind::None, ""},
      {{{"rsync.exe", TinyPe(64, {"cygcrypto.dll", "cygxxhash-0.dll"})},
        {"cygcrypto.dll", TinyPe(64, {"CYGZ.DLL"})}}, Kind::Missing, "CYGZ.DLL"},
      {{{"rsync.exe", TinyPe(64, {"cygz.dll"})}, {"cygz.dll", TinyPe(32, {})}},
       Kind::OtherBitness, "cygz.dll"},
      // A cycle ends, and the walk goes on after it.
      {{{"rsync.exe", TinyPe(32, {"cyga.dll", "cygc.dll"})}, {"cyga.dll", TinyPe(32, {"cygb.dll"})},
        {"cygb.dll", TinyPe(32, {"CYGA.dll"})}}, Kind::Missing, "cygc.dll"},
      {{{"rsync.exe", TinyPe(64, {"cygz.dll"}).substr(0, 300)}}, Kind::None, ""},
      {{{"rsync.exe", TinyPe(64, {"cygz.dll", "cygc.dll"})}, {"cygz.dll", "MZ"}}, Kind::None, ""},
      // clang-format on
  };
  for (const Case& c : cases) {
    testing::FakePlatform platform;
    platform.files["C:\\Windows\\system32\\cygwin1.dll"] = {"MZ"};
    for (const auto& [name, bytes] : c.bin)
      platform.files["D:\\Tools\\Sync\\bin\\" + name] = {bytes};
    const LoadProblem problem = FindLoadProblem(platform);
    EXPECT_EQ(problem.kind, c.kind) << "case " << &c - cases;
    EXPECT_EQ(problem.file, c.file) << "case " << &c - cases;
  }
}

TEST(ExplainLoaderFailure, SaysWhatToCopyWhereOnlyForLoaderStatuses) {
  testing::FakePlatform platform("E:\\");
  platform.files["E:\\\\bin\\rsync.exe"] = {TinyPe(64, {"cygz.dll"})};
  platform.files["E:\\bin\\cygz.dll"] = {TinyPe(32, {})};
  EXPECT_EQ(ExplainLoaderFailure(platform, kBadImageStatus),
            "bin 文件夹中的 cygz.dll 是 32 位的，而 rsync.exe 是 64 位的，两者不能一起使用。请把 "
            "64 位 Cygwin 的 cygz.dll 复制到 E:\\bin，替换现有的文件。");
  EXPECT_EQ(ExplainLoaderFailure(platform, 5), "");
}

}  // namespace
}  // namespace mirvo
