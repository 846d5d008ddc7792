/*
 * Builds the interpreter line of a push or pull, and starts it. RunTransfer checks the settings,
 * writes the password file, then runs the line in a focused window titled by TransferWindowTitle.
 * A step that fails returns its error, and no later step runs.
 */
#include "client/transfer_command.h"

#include "client/transfer_checks.h"

#include "foundation/command_line.h"
#include "foundation/cygwin_path.h"
#include "foundation/names.h"
#include "foundation/text_file.h"

namespace mirvo {

std::string LocalOperand(const TransferSettings& settings) {
  return CygdrivePath(settings.LocalFolder);
}

std::string RemoteOperand(const TransferSettings& settings) {
  // Without authentication the module stands in for the user: address "nas" and module "资料" give
  // "资料@nas::资料".
  const std::string& user = settings.Authenticate ? settings.UserName : settings.Module;
  return user + "@" + settings.ServerAddress + "::" + settings.Module;
}

std::string BuildTransferCommand(const TransferSettings& settings, const std::string& folder) {
  std::string rest = QuoteArgument(folder + std::string(kRsyncProgramName));
  // z is appended to the same flag group when compressing, giving -avz.
  rest += " -av";
  if (settings.Compress) rest += "z";
  rest += " --progress  --partial ";
  rest += QuoteArgument("--port=" + settings.Port);
  rest += " ";
  if (settings.DeleteExtraneous) rest += " --delete ";
  rest += " ";
  if (settings.Authenticate) {
    rest +=
        " " + QuoteArgument("--password-file=" + CygdrivePath(folder) + "/rsync.secrets") + "  ";
  }
  rest += " ";
  const std::string local = QuoteArgument(LocalOperand(settings));
  const std::string remote = QuoteArgument(RemoteOperand(settings));
  // rsync takes the source first: a push sends the local folder to the module, and a pull does the
  // reverse.
  rest += settings.PushToServer ? local + " " + remote : remote + " " + local;
  // /k keeps the window open after rsync ends, so its output can be read. /c closes it.
  return InterpreterLine(settings.KeepConsole ? "/k" : "/c", rest);
}

std::string TransferWindowTitle(const TransferSettings& settings) {
  const std::string module = "模块 " + settings.Module;
  return settings.PushToServer ? "MIRVO 推送 " + settings.LocalFolder + " → " + module
                               : "MIRVO 拉取 " + module + " → " + settings.LocalFolder;
}

Status WritePasswordFile(Platform& platform, const TransferSettings& settings) {
  if (!settings.Authenticate) return Status::Ok();
  // A password CheckAnsiField refuses writes no file, and that error is returned.
  Status fits = CheckAnsiField(platform, "密码", settings.Password);
  if (!fits.ok()) return fits;
  // rsync refuses a password file that others can read.
  return WriteTextFile(platform, platform.ProgramFolder() + std::string(kClientSecretsName),
                       settings.Password, FileAccess::Private);
}

Result<std::shared_ptr<CommandWatch>> RunTransfer(Platform& platform,
                                                  const TransferSettings& settings) {
  // The checks run again here, so a caller that skipped them still starts nothing they refuse.
  Status usable = CheckTransferSettings(platform, settings);
  if (!usable.ok()) return usable.error();
  Status written = WritePasswordFile(platform, settings);
  if (!written.ok()) return written.error();
  return platform.RunCommand(BuildTransferCommand(settings, platform.ProgramFolder()),
                             WindowMode::NormalFocus, TransferWindowTitle(settings));
}

}  // namespace mirvo
