#pragma once

#include <string>

#include "foundation/platform.h"

namespace mirvo {

// What keeps bin\rsync.exe from loading, as far as the files in bin show it.
struct LoadProblem {
  enum class Kind { None, Missing, OtherBitness };
  Kind kind = Kind::None;
  std::string file;  // the DLL as rsync.exe or another DLL names it
  int bits = 0;      // rsync.exe's word size: 32 or 64
};

// Follows the cyg*.dll that bin\rsync.exe imports, and the cyg*.dll those import in turn, in the
// order the loader meets them, and names the first that is neither in bin nor in the system folder,
// or the first in bin whose word size is not rsync.exe's. Other DLLs are the system's. Every file
// is untrusted: one that cannot be read or is no PE file, and a chain beyond any real one, end the
// search with Kind::None.
LoadProblem FindLoadProblem(const Platform& platform);

// For a loader status (IsLoaderStatus): what is wrong, the file when FindLoadProblem names one, and
// what to do, as one line without the status itself. Empty for any other status.
std::string ExplainLoaderFailure(const Platform& platform, int status);

}  // namespace mirvo
