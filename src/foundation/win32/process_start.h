#pragma once

#include <memory>
#include <string>

#include "foundation/main_thread.h"
#include "foundation/platform.h"

namespace mirvo::win32 {

// Starts the command line with the system's cmd.exe, named by its absolute path in the system
// folder, so that a cmd.exe in the program's folder or the current folder never runs instead;
// the line itself reaches cmd.exe exactly as given. A Hidden start hands the child one handle,
// the writing end of a pipe for its output and error output, which a thread reads as it comes
// (the first 64 KiB kept, until StopCapturing()); a NormalFocus start inherits no handle at all.
// The watch tells its end through mainThread; without one it is never told. Each command runs in
// a job of its own: it and everything it starts end with this process, even when it is killed,
// and its Stop() ends the job. A job the system refuses is said at the start of ErrorOutput().
// A command window opens with `title` (cmd.exe adds the command it runs) when one is given.
Result<std::shared_ptr<CommandWatch>> StartCommand(const std::string& commandLine, WindowMode mode,
                                                   std::string_view title, MainThread* mainThread);

// At a close: ends what every started command runs, and nothing else. A hidden command's job
// ends whole; in a command window everything but its cmd.exe (and console host) ends, and the
// window outlives this process.
void StopStartedCommands();

// The system folder (C:\Windows\system32), without a trailing separator; empty when it cannot be
// named.
std::wstring SystemFolder();

}  // namespace mirvo::win32
