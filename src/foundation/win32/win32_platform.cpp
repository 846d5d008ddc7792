/*
 * Implements the platform on Windows through wide-character Win32 calls, converting UTF-8 paths
 * and text to UTF-16 and back. File reads, writes, appends, sizes and renames open and close their
 * own handles per call, and each failure becomes a file error carrying the system's message.
 * Command starts and the stop at a close are handed to win32::StartCommand and
 * win32::StopStartedCommands. The watch is given whatever SetMainThread has set by the time
 * RunCommand runs, so SetMainThread must come first for a command's end to be told. Shell opens of
 * web addresses and files return without waiting for the program they start.
 */
#include "foundation/win32/win32_platform.h"

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <vector>

#include "foundation/ansi_code_page.h"
#include "foundation/file_error.h"
#include "foundation/local_time.h"
#include "foundation/win32/loopback_socket.h"
#include "foundation/win32/private_file_access.h"
#include "foundation/win32/process_start.h"
#include "foundation/win32/wide_text.h"

namespace mirvo {
namespace {

// GetModuleFileNameW truncates a path that does not fit and returns the buffer's size, so only a
// length below the size is a whole path. Otherwise the buffer doubles and the call repeats: 260,
// then 520, and so on.
std::string ModuleFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  while (true) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      std::size_t slash = path.find_last_of(L"\\/");
      // A path with no separator is returned whole, as its own folder.
      if (slash == std::wstring::npos) return win32::Narrow(path);
      // A folder at a drive root keeps its separator (C:\); every other folder has none.
      std::wstring folder = path.substr(0, slash);
      // For "C:\mirvo.exe" the last separator is at index 2, so the folder is "C:", which becomes
      // "C:\". Without the separator, "C:" would name the drive's current folder, not its root.
      if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
      return win32::Narrow(folder);
    }
    buffer.resize(buffer.size() * 2);
  }
}

Error Failed(FileOperation operation, const std::string& path, DWORD code) {
  return FileError(operation, path, win32::SystemMessage(code));
}

// Writes every byte and closes the file; ERROR_SUCCESS, or the code of the first failure.
DWORD WriteAllAndClose(HANDLE file, std::string_view bytes) {
  // Empty bytes skip WriteFile and count as written. A short write with no error is reported as
  // ERROR_DISK_FULL. The handle is always closed, and a close failure is reported only when
  // nothing failed before it.
  DWORD written = 0;
  BOOL ok = bytes.empty() ||
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  DWORD code = ok ? ERROR_SUCCESS : GetLastError();
  if (ok && written != bytes.size()) code = ERROR_DISK_FULL;
  if (!CloseHandle(file) && code == ERROR_SUCCESS) code = GetLastError();
  return code;
}

}  // namespace

Win32Platform::Win32Platform() : programFolder_(ModuleFolder()) {}

Win32Platform::Win32Platform(std::string programFolder)
    : programFolder_(std::move(programFolder)) {}

void Win32Platform::SetMainThread(MainThread& mainThread) { mainThread_ = &mainThread; }

std::string Win32Platform::ProgramFolder() const { return programFolder_; }

bool Win32Platform::FileExists(const std::string& path) const {
  // A directory lookup with the normal attribute mask: normal, read-only and archive files are
  // found; folders, hidden and system files are not.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(win32::Widen(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  const DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  return (found.dwFileAttributes & excluded) == 0 && found.cFileName[0] != L'\0';
}

std::string Win32Platform::SystemFolder() const { return win32::Narrow(win32::SystemFolder()); }

Status Win32Platform::WriteFileBytes(const std::string& path, std::string_view bytes,
                                     FileAccess access) {
  // A Private write goes through CreatePrivateFile. Any other write replaces an existing file
  // (CREATE_ALWAYS) and shares it with nobody while it is open.
  HANDLE file = access == FileAccess::Private
                    ? win32::CreatePrivateFile(win32::Widen(path))
                    : CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(FileOperation::Write, path, GetLastError());
  // Both a failed write and a failed close delete the file, so a failed write never leaves a
  // partial file behind.
  if (DWORD code = WriteAllAndClose(file, bytes); code != ERROR_SUCCESS) {
    // A file cut off by a full disk is worse than none: the daemon would read half a configuration.
    DeleteFileW(win32::Widen(path).c_str());
    return Failed(FileOperation::Write, path, code);
  }
  return Status::Ok();
}

Result<std::string> Win32Platform::ReadFileBytes(const std::string& path) const {
  HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(FileOperation::Read, path, GetLastError());
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  BOOL ok;
  // The loop ends at end of file, where ReadFile succeeds with 0 bytes, or at a failure.
  while ((ok = ReadFile(file, chunk, sizeof chunk, &read, nullptr)) && read > 0) {
    bytes.append(chunk, read);
  }
  // The error is read before CloseHandle, which could overwrite it. It is used only when ok is
  // false.
  DWORD code = GetLastError();
  CloseHandle(file);
  if (!ok) return Failed(FileOperation::Read, path, code);
  return bytes;
}

Result<std::string> Win32Platform::ReadFileRange(const std::string& path, std::uint64_t offset,
                                                 std::size_t length) const {
  HANDLE file = CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(FileOperation::Read, path, GetLastError());
  // The buffer starts at the length asked for and shrinks to what was read. For a 120-byte file,
  // offset 100 with length 50 gives 20 bytes, and an offset past the end gives none.
  std::string bytes(length, '\0');
  std::size_t done = 0;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  BOOL ok = SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
  DWORD read = 0;
  while (ok && done < length &&
         (ok = ReadFile(file, bytes.data() + done, static_cast<DWORD>(length - done), &read,
                        nullptr)) &&
         read > 0) {
    done += read;
  }
  DWORD code = GetLastError();
  CloseHandle(file);
  if (!ok) return Failed(FileOperation::Read, path, code);
  bytes.resize(done);
  return bytes;
}

Status Win32Platform::AppendFileBytes(const std::string& path, std::string_view bytes) {
  // Append-only access: every write lands at the end, whatever else has the file open.
  HANDLE file = CreateFileW(win32::Widen(path).c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Failed(FileOperation::Write, path, GetLastError());
  DWORD code = WriteAllAndClose(file, bytes);
  if (code != ERROR_SUCCESS) return Failed(FileOperation::Write, path, code);
  return Status::Ok();
}

Result<std::uint64_t> Win32Platform::FileSize(const std::string& path) const {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data)) {
    DWORD code = GetLastError();
    // A file that does not exist reads as size 0, not as an error, while a folder is an error.
    if (code == ERROR_FILE_NOT_FOUND) return std::uint64_t{0};
    return Failed(FileOperation::Read, path, code);
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    return Failed(FileOperation::Read, path, ERROR_DIRECTORY);
  }
  // The two 32-bit halves combine into one size: high 1 and low 5 give 4294967301.
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

Status Win32Platform::RenameReplacing(const std::string& from, const std::string& to) {
  // MOVEFILE_REPLACE_EXISTING lets the rename overwrite an existing destination file.
  if (!MoveFileExW(win32::Widen(from).c_str(), win32::Widen(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    return RenameError(from, to, win32::SystemMessage(GetLastError()));
  }
  return Status::Ok();
}

std::string Win32Platform::LocalTimestamp() const {
  // One instant read once and converted, so that the offset belongs to the time shown (daylight
  // saving included).
  SYSTEMTIME utcParts;
  GetSystemTime(&utcParts);
  SYSTEMTIME local = utcParts;
  FILETIME utc{};
  FILETIME localFile{};
  if (!SystemTimeToFileTime(&utcParts, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &local) ||
      !SystemTimeToFileTime(&local, &localFile)) {
    // If any conversion fails, the time is shown as UTC with an offset of 0, so the time shown and
    // its offset still agree.
    local = utcParts;
    localFile = utc;
  }
  auto ticks = [](const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                     t.dwLowDateTime);
  };
  // FILETIME counts 100-nanosecond ticks, so a minute is 600,000,000 ticks. A local time two hours
  // ahead differs by 72,000,000,000 ticks, which is 120 minutes.
  constexpr std::int64_t kTicksPerMinute = 60LL * 10'000'000;
  return Iso8601(
      {.year = local.wYear,
       .month = local.wMonth,
       .day = local.wDay,
       .hour = local.wHour,
       .minute = local.wMinute,
       .second = local.wSecond,
       .minutesAheadOfUtc = static_cast<int>((ticks(localFile) - ticks(utc)) / kTicksPerMinute)});
}

Result<std::string> Win32Platform::Utf8ToAnsi(std::string_view utf8) const {
  return EncodeAnsi(utf8);
}

Result<std::string> Win32Platform::AnsiToUtf8(std::string_view ansi) const {
  return DecodeAnsi(ansi);
}

Result<std::shared_ptr<CommandWatch>> Win32Platform::RunCommand(const std::string& commandLine,
                                                                WindowMode mode,
                                                                std::string_view windowTitle) {
  // A start that fails is told at once, as on Linux: the caller says so.
  return win32::StartCommand(commandLine, mode, windowTitle, mainThread_);
}

// Any port: Windows lets every user listen on the ports below 1024.
int Win32Platform::FirstBindablePort() const { return 0; }

void Win32Platform::StopStartedCommands() { win32::StopStartedCommands(); }

bool Win32Platform::PortAccepts(int port) const {
  // The socket is local to this call, so each check uses a socket of its own.
  win32::Win32LoopbackSocket socket;
  return LoopbackPortAccepts(socket, port);
}

Status Win32Platform::OpenWebAddress(const std::string& address) {
  // The shell hands the address to the default browser and does not wait for it.
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", win32::Widen(address).c_str(), nullptr, nullptr, SW_HIDE));
  // ShellExecuteW returns a value above 32 on success and 32 or less on failure.
  if (result <= 32) return Error{"无法打开网址“" + address + "”"};
  return Status::Ok();
}

Status Win32Platform::OpenFile(const std::string& path) {
  // The shell starts the program associated with the file's type and does not wait for it.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", win32::Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // No associated program is the one failure given its own words. Every other failure shows its
  // number.
  if (result == SE_ERR_NOASSOC) return Error{"没有程序与这类文件关联"};
  if (result <= 32) return Error{"系统无法打开它（错误 " + std::to_string(result) + "）"};
  return Status::Ok();
}

}  // namespace mirvo
