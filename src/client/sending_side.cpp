/*
 * Looks at the sending side of a transfer with 删除多余文件, and checks the local folder before anything
 * starts. For a pull, the module is listed by a hidden rsync line built here, and that output is
 * scanned for any entry other than the module's own top folder. For a push, the local folder is
 * looked at through the platform. The texts built from the result name the empty or missing side.
 * Two checks refuse a local folder that is not there, or one whose mirroring would delete far more
 * than the transfer.
 */
#include "client/sending_side.h"

#include "client/transfer_command.h"
#include "foundation/command_line.h"
#include "foundation/cygwin_path.h"
#include "foundation/folder_paths.h"
#include "foundation/names.h"

namespace mirvo {
namespace {

// Seconds rsync waits for the daemon to answer, and then for any data, before it gives up.
constexpr std::string_view kListingTimeouts = " --contimeout=15 --timeout=30";

// True for "D:\资料\" or "a/". False for an empty string, so the loop in ParentOf stops once nothing
// is left.
bool EndsWithSeparator(std::string_view folder) {
  return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

// The last name of a typed folder: "D:\备份" → "备份".
std::string LastName(std::string_view folder) {
  // The colon counts as a separator, so "D:备份" gives "备份". A folder that ends in a separator gives
  // an empty name.
  const std::size_t separator = folder.find_last_of("\\/:");
  return std::string(separator == std::string_view::npos ? folder : folder.substr(separator + 1));
}

// A line of rsync's listing: permissions (10 letters), size, date, time, name.
bool IsEntryLine(std::string_view line) {
  // At least eleven characters: a type letter, nine permission letters, then more.
  if (line.size() < 11 || std::string_view("-dlpscb").find(line[0]) == std::string_view::npos) {
    return false;
  }
  for (char c : line.substr(1, 9)) {
    if (std::string_view("-rwxsStTl").find(c) == std::string_view::npos) return false;
  }
  // The name starts at the first space after the time's colon. A line with no colon gives npos for
  // both finds, so it is refused.
  const std::size_t nameStart = line.find(' ', line.find(':'));
  if (nameStart == std::string_view::npos) return false;
  // A listing whose only entry is "." is an empty module.
  return line.substr(nameStart + 1) != ".";  // the module's own top folder
}

// The folder that holds a typed folder, with the separator a drive's root needs ("D:\"); empty
// for a root or a bare name.
std::string ParentOf(std::string_view folder) {
  while (EndsWithSeparator(folder)) folder.remove_suffix(1);
  // With no separator, or only a leading one ("\资料"), there is no parent to check, so the result
  // is empty.
  const std::size_t separator = folder.find_last_of("\\/");
  if (separator == std::string_view::npos || separator == 0) return {};
  std::string parent(folder.substr(0, separator));
  // "D:\资料" gives "D:", which becomes "D:\". "/home/a" gives "/home".
  if (parent.ends_with(':')) parent += '\\';
  return parent;
}

}  // namespace

std::string ModuleListingCommand(const TransferSettings& settings, const std::string& folder) {
  std::string rest = QuoteArgument(folder + std::string(kRsyncProgramName));
  rest += " --list-only --msgs2stderr";
  rest += kListingTimeouts;
  rest += " " + QuoteArgument("--port=" + settings.Port);
  if (settings.Authenticate) {
    // Only the file's path is on the line, so WritePasswordFile must run first, as LookThenStart
    // does.
    rest += " " + QuoteArgument("--password-file=" + CygdrivePath(folder) + "/rsync.secrets");
  }
  rest += " " + QuoteArgument(RemoteOperand(settings));
  return InterpreterLine("/c", rest);
}

// Any nonzero status is Unknown, so the transfer still runs. Lines are split on \n with a trailing
// \r dropped. The first entry line gives HasEntries; output with none, even empty output, gives
// Empty.
SendingSide ReadModuleListing(int status, std::string_view output) {
  if (status != 0) return SendingSide::Unknown;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (IsEntryLine(line)) return SendingSide::HasEntries;
    start = end + 1;
  }
  return SendingSide::Empty;
}

SendingSide LookAtLocalFolder(const Platform& platform, const TransferSettings& settings) {
  // Missing stays apart from Empty so that the texts can say 不存在 rather than 是空的.
  switch (platform.LookAtFolder(settings.LocalFolder)) {
    case FolderContent::Missing:
      return SendingSide::Missing;
    case FolderContent::Empty:
      return SendingSide::Empty;
    case FolderContent::HasEntries:
      break;
  }
  return SendingSide::HasEntries;
}

std::string EmptySideText(const TransferSettings& settings, SendingSide side) {
  // A pull's sending side is the module, so side is not consulted here.
  if (!settings.PushToServer) return "服务端的模块“" + settings.Module + "”是空的。";
  return "本地目录 " + settings.LocalFolder +
         (side == SendingSide::Missing ? " 不存在。" : " 是空的。");
}

std::string EmptySideQuestion(const TransferSettings& settings, SendingSide side) {
  std::string deleted;
  if (!settings.PushToServer) {
    deleted = "拉取会删除本地目录 " + settings.LocalFolder + " 中的全部文件。";
  } else if (EndsWithSeparator(settings.LocalFolder)) {
    deleted = "推送会删除服务端模块“" + settings.Module + "”中的全部文件。";
  } else {
    // Without a final separator the folder itself is sent, into a folder of the same name.
    deleted = "推送会删除服务端模块“" + settings.Module + "”中文件夹“" +
              LastName(settings.LocalFolder) + "”里的全部文件。";
  }
  return EmptySideText(settings, side) + "已勾选“删除多余文件”，" + deleted + "仍要同步吗？";
}

// A push needs the local folder itself, and a folder that is there but empty passes. A pull needs
// only the parent, since rsync creates the last folder. An empty parent (a root or a bare name) is
// not checked.
Status CheckLocalFolderThere(const Platform& platform, const TransferSettings& settings) {
  const std::string& local = settings.LocalFolder;
  if (settings.PushToServer) {
    if (platform.LookAtFolder(local) != FolderContent::Missing) return Status::Ok();
    return Error{"本地目录 " + local + " 不存在。"};
  }
  const std::string parent = ParentOf(local);
  if (parent.empty() || platform.LookAtFolder(parent) != FolderContent::Missing) {
    return Status::Ok();
  }
  return Error{"本地目录 " + local + " 的上级文件夹 " + parent + " 不存在。"};
}

Status CheckMirrorFolder(const Platform& platform, const TransferSettings& settings) {
  // Only a pull with deletion can empty the local folder, so every other transfer passes.
  if (settings.PushToServer || !settings.DeleteExtraneous) return Status::Ok();
  const PathStyle style = platform.FolderStyle();
  const std::string local = platform.ResolveFolder(settings.LocalFolder);
  const std::string program = platform.ResolveFolder(platform.ProgramFolder());
  const std::string home = platform.HomeFolder();
  std::string why;
  // All folders are resolved first and compared through ComparableFolder in the platform's style.
  // An empty home folder is not compared.
  if (IsRootFolder(local, style)) {
    why = "是磁盘的根目录";
  } else if (!home.empty() && ComparableFolder(local, style) ==
                                  ComparableFolder(platform.ResolveFolder(home), style)) {
    why = "是用户的主文件夹";
  } else if (SameOrInside(program, local, style)) {
    // Equal folders get 是, and a local folder holding the program folder gets 包含.
    why = ComparableFolder(program, style) == ComparableFolder(local, style)
              ? "是 MIRVO 的程序文件夹"
              : "包含 MIRVO 的程序文件夹";
  } else {
    return Status::Ok();
  }
  return Error{"本地目录 " + settings.LocalFolder + " " + why +
               "。已勾选“删除多余文件”时，拉取会删除其中服务端模块没有的一切文件。请选一个专门用于"
               "同步的文件夹。"};
}

}  // namespace mirvo
