// The local folders of transfers as the Linux build's rsync launcher sees them.
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "cygwin_rsync_core.h"
#include "foundation/cygwin_path.h"
#include "foundation/posix/posix_platform.h"

namespace mirvo {
namespace {

// The typed folder as the launcher hands it to rsync: "c:\x" is /mnt/c/x, "/srv/x" stays.
std::string LauncherPath(const std::string& typed) {
  return cygwin_rsync::MapCygwinPath(CygdrivePath(typed));
}

std::string Absolute(const std::string& path) {
  if (path.starts_with("/")) return path;
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return path;
  return std::string(here) + "/" + path;
}

}  // namespace

PathStyle PosixPlatform::FolderStyle() const { return PathStyle::Posix; }

std::string PosixPlatform::ResolveFolder(const std::string& typed) const {
  // Lexical first, as rsync walks "..": the links of what exists are then followed.
  const std::string path = ComparableFolder(Absolute(LauncherPath(typed)), PathStyle::Posix);
  std::string existing = path;
  std::string missing;
  while (true) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(existing.c_str(), nullptr),
                                                     &std::free);
    if (real != nullptr) {
      std::string resolved = real.get();
      if (!missing.empty()) resolved += (resolved == "/" ? "" : "/") + missing;
      return resolved;
    }
    const std::size_t slash = existing.rfind('/');
    if (slash == std::string::npos || existing == "/") return path;
    missing = existing.substr(slash + 1) + (missing.empty() ? "" : "/" + missing);
    existing = slash == 0 ? "/" : existing.substr(0, slash);
  }
}

std::string PosixPlatform::HomeFolder() const {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return home;
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return {};
}

FolderContent PosixPlatform::LookAtFolder(const std::string& typed) const {
  const std::string path = LauncherPath(typed);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? FolderContent::Missing : FolderContent::HasEntries;
  }
  if (!S_ISDIR(info.st_mode)) return FolderContent::HasEntries;  // rsync sends the file
  struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
  };
  std::unique_ptr<DIR, CloseFolder> folder(opendir(path.c_str()));
  // A folder that cannot be read cannot be sent either: rsync then deletes nothing.
  if (folder == nullptr) return FolderContent::HasEntries;
  while (const dirent* entry = readdir(folder.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") return FolderContent::HasEntries;
  }
  return FolderContent::Empty;
}

}  // namespace mirvo
