/*
 * Checks every input of a transfer in a fixed order: the fields that enter the command line, then
 * the password, then the folder a pull with deletion would mirror into. The first refusal is
 * returned.
 */
#include "client/transfer_checks.h"

#include "client/sending_side.h"
#include "client/transfer_command.h"
#include "foundation/input_checks.h"
#include "foundation/text_file.h"

namespace mirvo {

Status CheckTransferSettings(const Platform& platform, const TransferSettings& settings) {
  const std::string folder = platform.ProgramFolder();
  const InputField commandFields[] = {
      {"服务端IP", settings.ServerAddress},
      {"端口号", settings.Port},
      {"源共享名", settings.Module},
      {"本地目录", settings.LocalFolder},
      {"用户名", settings.UserName, settings.Authenticate},
      {"程序目录", folder},
  };
  // The fields are checked against the very line BuildTransferCommand gives. The user name carries
  // Authenticate as its third value.
  Status command = CheckCommandInputs(commandFields, BuildTransferCommand(settings, folder));
  if (!command.ok()) return command;
  // The password goes only into the password file, whose first line rsync reads.
  if (settings.Authenticate) {
    Status status = CheckLineText("密码", settings.Password);
    if (!status.ok()) return status;
    status = CheckAnsiField(platform, "密码", settings.Password);
    if (!status.ok()) return status;
  }
  return CheckMirrorFolder(platform, settings);
}

}  // namespace mirvo
