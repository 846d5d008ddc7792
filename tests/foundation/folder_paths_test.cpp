#include "foundation/folder_paths.h"

#include <gtest/gtest.h>

namespace mirvo {
namespace {

constexpr PathStyle W = PathStyle::Windows;
constexpr PathStyle P = PathStyle::Posix;

TEST(FolderPaths, SameOrInsideComparesFoldersAsTheSystemSpellsThem) {
  struct Case {
    const char* folder;
    const char* outer;
    PathStyle style;
    bool inside;
  } cases[] = {
      {"D:\\MIRVO", "d:\\mirvo\\", W, true},             // case and a final separator
      {"D:/MIRVO/bin/..", "D:\\MIRVO", W, true},         // "/" and ".."
      {"D:\\MIRVO\\bin", "D:\\", W, true},               // a root holds everything on it
      {"D:\\MIRVO", "D:\\MIRVO\\bin", W, false},         // the other way round
      {"D:\\MIRVO2", "D:\\MIRVO", W, false},             // a longer name is not inside
      {"E:\\MIRVO", "D:\\MIRVO", W, false},              // another drive
      {"\\\\srv\\share\\x", "\\\\SRV\\Share", W, true},  // a share
      {"/home/a/./b//", "/home/a", P, true},
      {"/home/A", "/home/a", P, false},   // POSIX names keep their case
      {"/opt/x\\y", "/opt/x", P, false},  // and "\" is a letter there
      {"/../..", "/", P, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(SameOrInside(k.folder, k.outer, k.style), k.inside) << k.folder << " in " << k.outer;
  }
}

TEST(FolderPaths, RootsAreTheTopsOfDrivesSharesAndTheFileSystem) {
  for (const char* root : {"C:\\", "c:", "C:/", "C:\\Windows\\..", "\\\\srv\\share\\"}) {
    EXPECT_TRUE(IsRootFolder(root, W)) << root;
  }
  for (const char* folder : {"C:\\x", "\\\\srv\\share\\x", "x", ""}) {
    EXPECT_FALSE(IsRootFolder(folder, W)) << folder;
  }
  EXPECT_TRUE(IsRootFolder("//", P));
  EXPECT_FALSE(IsRootFolder("/tmp", P));
}

}  // namespace
}  // namespace mirvo
