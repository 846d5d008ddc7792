// The local folders of transfers as Windows, and so the Cygwin rsync, finds them.
#include <windows.h>

#include <string>

#include "foundation/win32/wide_text.h"
#include "foundation/win32/win32_platform.h"

namespace mirvo {
namespace {

std::wstring FullPath(const std::wstring& path) {
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(length);
  return full;
}

// The final path of an existing file or folder, links and junctions followed; empty when it does
// not exist or cannot be opened.
std::wstring FinalPath(const std::wstring& path) {
  HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  wchar_t buffer[32768];
  const DWORD length =
      GetFinalPathNameByHandleW(handle, buffer, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(handle);
  if (length == 0 || length >= 32768) return {};
  std::wstring final(buffer, length);
  if (final.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + final.substr(8);
  if (final.starts_with(L"\\\\?\\")) return final.substr(4);
  return final;
}

}  // namespace

PathStyle Win32Platform::FolderStyle() const { return PathStyle::Windows; }

std::string Win32Platform::ResolveFolder(const std::string& typed) const {
  const std::wstring full = FullPath(win32::Widen(typed));
  // The longest part that exists is resolved; what follows it is kept as typed.
  std::wstring existing = full;
  while (!existing.empty()) {
    const std::wstring final = FinalPath(existing);
    if (!final.empty()) return win32::Narrow(final + full.substr(existing.size()));
    const std::size_t separator = existing.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator + 1 >= existing.size()) break;
    existing.resize(separator);
  }
  return win32::Narrow(full);
}

std::string Win32Platform::HomeFolder() const {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = GetEnvironmentVariableW(L"USERPROFILE", buffer, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4) return {};
  return win32::Narrow(std::wstring_view(buffer, length));
}

FolderContent Win32Platform::LookAtFolder(const std::string& typed) const {
  std::wstring path = win32::Widen(typed);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_NOT_READY || error == ERROR_INVALID_DRIVE ||
                   error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME
               ? FolderContent::Missing
               : FolderContent::HasEntries;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderContent::HasEntries;
  if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"*").c_str(), &found);
  // A folder that cannot be read cannot be sent either: rsync then deletes nothing.
  if (search == INVALID_HANDLE_VALUE) return FolderContent::HasEntries;
  FolderContent content = FolderContent::Empty;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") content = FolderContent::HasEntries;
  } while (content == FolderContent::Empty && FindNextFileW(search, &found));
  FindClose(search);
  return content;
}

}  // namespace mirvo
