#pragma once

#include <string>
#include <vector>

#include "foundation/platform.h"

namespace mirvo {

// What keeps bin\rsync.exe from loading, as far as the files in bin show it.
struct LoadProblem {
  std::vector<std::string> missing;       // the DLLs as rsync.exe or another DLL names them
  std::vector<std::string> otherBitness;  // in bin, but not of rsync.exe's word size
  int bits = 0;                           // rsync.exe's word size: 32 or 64
  bool Found() const { return !missing.empty() || !otherBitness.empty(); }
};

// Follows the cyg*.dll that bin\rsync.exe imports, and the cyg*.dll those import in turn, in the
// order the loader meets them (WalkCygwinImports), and names every one that is neither in bin nor
// in the system folder, and every one in bin whose word size is not rsync.exe's. Other DLLs are
// the system's. Every file is untrusted and only its headers and import table are read, each read
// bounded: one that cannot be read or is no PE file, and a chain beyond any real one, end the
// search with what was found before.
LoadProblem FindLoadProblem(const Platform& platform);

// For a loader status (IsLoaderStatus): what is wrong, the files when FindLoadProblem names any,
// and what to do, as one line without the status itself. Empty for any other status.
std::string ExplainLoaderFailure(const Platform& platform, int status);

}  // namespace mirvo
