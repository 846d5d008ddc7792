/*
 * Turns folder paths into a comparable text form, so that containment and root checks are plain
 * string tests. RootOf takes off the drive, the share (server and share name) or the leading
 * slash, lowercased in Windows style. ComparableFolder then drops empty and "." parts and resolves
 * "..". SameOrInside compares two such forms on part boundaries, and IsRootFolder tests whether a
 * path reduces to its root alone.
 */
#include "foundation/folder_paths.h"

#include <vector>

namespace mirvo {
namespace {

bool IsSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

char Lowered(char c, PathStyle style) {
  return style == PathStyle::Windows && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The part of an absolute path that ".." cannot climb out of, in comparable form, and where the
// rest begins: "d:/" for "D:\x", "//server/share/" for "\\server\share\x", "/" for "/x".
std::string RootOf(std::string_view path, PathStyle style, std::size_t& rest) {
  rest = 0;
  if (style == PathStyle::Windows && path.size() >= 2 && path[1] == ':') {
    rest = 2;
    return std::string{Lowered(path[0], style), ':', '/'};
  }
  if (style == PathStyle::Windows && path.size() >= 2 && IsSeparator(path[0], style) &&
      IsSeparator(path[1], style)) {
    // A share's root is its server and share name together.
    std::string root = "//";
    std::size_t i = 2;
    // The server is read first, then the share name: "\\Srv\Share\x" gives "//srv/share/", and
    // rest points at the separator before x.
    for (int part = 0; part < 2; ++part) {
      while (i < path.size() && IsSeparator(path[i], style)) ++i;
      while (i < path.size() && !IsSeparator(path[i], style)) root += Lowered(path[i++], style);
      root += '/';
    }
    rest = i;
    return root;
  }
  if (!path.empty() && IsSeparator(path[0], style)) return "/";
  return {};
}

}  // namespace

std::string ComparableFolder(std::string_view folder, PathStyle style) {
  std::size_t rest = 0;
  const std::string root = RootOf(folder, style, rest);
  std::vector<std::string> parts;
  std::string part;
  auto endPart = [&] {
    if (part == "..") {
      // Under an absolute root a ".." with nothing left to climb is dropped, so "C:\.." becomes
      // "c:/".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (root.empty()) {
        // Example: "../a/../.." keeps "..", pushes "a", pops it, then keeps ".." again, which
        // gives "../..".
        parts.push_back(part);  // a relative path keeps what it climbs above
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (std::size_t i = rest; i < folder.size(); ++i) {
    if (IsSeparator(folder[i], style)) {
      endPart();
    } else {
      part += Lowered(folder[i], style);
    }
  }
  endPart();
  std::string comparable = root;
  for (const std::string& p : parts) {
    // A root already ends in '/', so only relative parts and later parts get a separator added.
    if (!comparable.empty() && comparable.back() != '/') comparable += '/';
    comparable += p;
  }
  // A relative path that reduces to nothing, such as "" or "./", becomes ".".
  return comparable.empty() ? "." : comparable;
}

bool SameOrInside(std::string_view folder, std::string_view outer, PathStyle style) {
  const std::string inner = ComparableFolder(folder, style);
  const std::string container = ComparableFolder(outer, style);
  if (!inner.starts_with(container)) return false;
  // The boundary test keeps "c:/ab" out of "c:/a", because the next character is 'b'. A container
  // ending in '/' (a root) holds everything that begins with it.
  return inner.size() == container.size() || container.back() == '/' ||
         inner[container.size()] == '/';
}

bool IsRootFolder(std::string_view folder, PathStyle style) {
  std::size_t rest = 0;
  const std::string root = RootOf(folder, style, rest);
  // "D:\" and "D:\x\.." both reduce to "d:/", so both count as roots. A relative path has no root
  // and never does.
  return !root.empty() && ComparableFolder(folder, style) == root;
}

}  // namespace mirvo
