#pragma once

#include <string>
#include <string_view>

namespace mirvo {

// How a system spells and compares folders. Windows: "\" and "/" both separate, a drive ("D:") or
// a share ("\\server\share") starts an absolute path, and letters compare without regard to case.
// POSIX: only "/" separates and every byte counts.
enum class PathStyle { Windows, Posix };

// A folder in one spelling per folder, for comparing: separators made one, "." and ".." taken out,
// repeated and final separators dropped (a root keeps its own), and on Windows the ASCII letters
// lowered. It does not follow links: the platform resolves them first.
std::string ComparableFolder(std::string_view folder, PathStyle style);

// True when `folder` is `outer` itself or lies anywhere inside it.
bool SameOrInside(std::string_view folder, std::string_view outer, PathStyle style);

// True for the root of a file system: "/", a drive's root ("D:\"), a share's ("\\server\share").
bool IsRootFolder(std::string_view folder, PathStyle style);

}  // namespace mirvo
