/*
 * Builds the tab-separated lines of the transfer result log and writes them to a file in the
 * program folder, rotating it by size. Every line builder goes through LogLine, which passes free
 * text through Field so that each record stays one line. TransferLog::Append checks the file size,
 * renames the file to the older name when the new line would pass the bound, and then appends the
 * line. ShowTransferLog opens the file, or explains in a message why it cannot.
 */
#include "client/transfer_log.h"

#include "client/transfer_command.h"
#include "foundation/names.h"
#include "foundation/rsync_exit.h"

namespace mirvo {
namespace {

// A pasted text may carry a tab or a line break; the line must stay one line of six fields.
std::string Field(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return field;
}

std::string LogLine(std::string_view timestamp, const TransferSettings& settings,
                    std::string_view outcome, std::string_view meaning) {
  std::string line = Field(timestamp);
  line += '\t';
  // The second field is the direction: push when PushToServer is set, else pull.
  line += settings.PushToServer ? "推送" : "拉取";
  line += '\t' + Field(settings.LocalFolder);
  line += '\t' + Field(RemoteOperand(settings));
  line += '\t' + std::string(outcome);
  line += '\t' + Field(meaning);
  line += "\r\n";
  return line;
}

}  // namespace

std::string TransferLogLine(std::string_view timestamp, const TransferSettings& settings,
                            int status, std::string_view meaning) {
  // An empty meaning falls back to rsync's own meaning for the status.
  return LogLine(timestamp, settings, StatusNumber(status),
                 meaning.empty() ? RsyncExitMeaning(status) : std::string(meaning));
}

std::string CaveatLogLine(std::string_view timestamp, const TransferSettings& settings,
                          std::string_view caveat) {
  return LogLine(timestamp, settings, "注意", caveat);
}

std::string SkippedTickLogLine(std::string_view timestamp, const TransferSettings& settings,
                               std::string_view why) {
  return LogLine(timestamp, settings, "跳过", why);
}

TransferLog::TransferLog(Platform& platform) : platform_(platform) {}

Status TransferLog::Append(std::string_view line) {
  const std::string folder = platform_.ProgramFolder();
  const std::string path = folder + std::string(kTransferLogName);
  Status problem;
  Result<std::uint64_t> size = platform_.FileSize(path);
  // A size that cannot be read skips rotation, but that problem is still returned after the line
  // is written.
  if (!size.ok()) {
    problem = size.error();
  } else if (size.value() > 0 && size.value() + line.size() > kTransferLogBound) {
    Status rotated = platform_.RenameReplacing(path, folder + std::string(kTransferLogOlderName));
    if (!rotated.ok()) problem = rotated;
  }
  Status appended = platform_.AppendFileBytes(path, line);
  // A failed append outranks any earlier size or rename problem.
  return appended.ok() ? problem : appended;
}

void ShowTransferLog(Platform& platform, Form& form) {
  constexpr std::string_view kTitle = "注意：";
  const std::string path = platform.ProgramFolder() + std::string(kTransferLogName);
  if (!platform.FileExists(path)) {
    form.ShowMessage("还没有一次同步结束，同步记录 mirvo-transfers.log 尚未生成。", kTitle);
    return;
  }
  Status opened = platform.OpenFile(path);
  if (!opened.ok()) {
    // Without a program that opens it, the user can still find it by its full path.
    form.ShowMessage("无法打开同步记录 " + path + "：" + opened.error().message, kTitle);
  }
}

}  // namespace mirvo
