#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/pe_imports.h"

namespace mirvo {

// A Cygwin DLL, which the loader looks for beside rsync.exe: a plain file name "cyg….dll", never a
// path. Every other DLL is the system's.
bool IsCygwinDll(std::string_view name);
// The name as Windows compares file names: ASCII letters in lower case.
std::string LowerAscii(std::string_view text);

// Where a DLL that a program imports is found.
struct FoundDll {
  enum class Where { Beside, System, Nowhere };
  Where where = Where::Nowhere;
  std::optional<PeImports> image;  // Beside: its imports; nothing when unreadable or no PE file
};

// Every Cygwin DLL that a program needs, as the loader would meet them.
struct ImportWalk {
  std::vector<std::string> beside;        // found beside the program, each once, as first named
  std::vector<std::string> missing;       // neither beside it nor in the system folder
  std::vector<std::string> otherBitness;  // beside it, but not of the program's word size
  std::string unreadable;  // beside it, but not readable as a PE file: the walk ends there
  bool tooLong = false;    // a chain or a count beyond any real one: the walk ends there
};

// Follows the Cygwin DLLs that `program` imports, and those they import in turn, depth first as
// the loader resolves them, each name once (compared without case). A DLL of the other word size
// is followed too: its own imports are needed all the same. `find` is asked once for each name.
ImportWalk WalkCygwinImports(const PeImports& program,
                             const std::function<FoundDll(const std::string& dll)>& find);

}  // namespace mirvo
