#pragma once

#include <string>
#include <string_view>

#include "client/transfer_settings.h"
#include "foundation/platform.h"

namespace mirvo {

// With 删除多余文件, rsync makes the receiving side match the sending side: an empty sending side
// (a disk not mounted, a module of the wrong name, a folder emptied by mistake) empties the
// receiving one. So before such a transfer the sending side is looked at.
enum class SendingSide {
  HasEntries,
  Empty,
  Missing,  // the local folder of a push is not there
  Unknown,  // the module could not be listed: the transfer runs and fails as it would have
};

// The hidden line that lists the top of the module with the transfer's own rsync, port, user and
// password file. The listing goes to the error output (--msgs2stderr), which a hidden command
// keeps; rsync's own time limits bound it.
std::string ModuleListingCommand(const TransferSettings& settings, const std::string& folder);

// What a finished listing says of the module: a listing that failed says nothing.
SendingSide ReadModuleListing(int status, std::string_view output);

// The local folder of a push.
SendingSide LookAtLocalFolder(const Platform& platform, const TransferSettings& settings);

// "服务端的模块“资料”是空的。" and the like: which side is empty or missing.
std::string EmptySideText(const TransferSettings& settings, SendingSide side);

// The question before a transfer whose sending side is empty or missing: what it would delete.
std::string EmptySideQuestion(const TransferSettings& settings, SendingSide side);

// rsync cannot send a local folder that is not there, nor create one whose parent is missing: said
// in words before anything starts, naming the folder ("本地目录 D:\资料 不存在。").
Status CheckLocalFolderThere(const Platform& platform, const TransferSettings& settings);

// A pull with 删除多余文件 deletes from its local folder whatever the module lacks: into a root,
// the home folder, or the folder that holds MIRVO, that is everything else there. Refused, naming
// 本地目录 and the reason.
Status CheckMirrorFolder(const Platform& platform, const TransferSettings& settings);

}  // namespace mirvo
