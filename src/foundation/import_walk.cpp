/*
 * Walks a program's Cygwin imports depth first through a caller's lookup, sorting each new name
 * into beside, missing or of the other word size; Walk keeps the names already met and the result,
 * and WalkCygwinImports runs one walk from depth 0 and moves its result out.
 */
#include "foundation/import_walk.h"

#include <set>

namespace mirvo {
namespace {

// rsync 3.2 loads seven Cygwin DLLs, two levels deep.
constexpr std::size_t kMaxFiles = 64;
constexpr int kMaxDepth = 16;

class Walk {
 public:
  Walk(int bits, const std::function<FoundDll(const std::string&)>& find)
      : bits_(bits), find_(find) {}

  void Follow(const std::vector<std::string>& imports, int depth) {
    for (const std::string& dll : imports) {
      if (Ended()) return;
      if (!IsCygwinDll(dll) || !seen_.insert(LowerAscii(dll)).second) continue;
      // A name is counted as soon as it is inserted, so the 65th distinct Cygwin name, or one met
      // 17 levels down, ends the walk.
      if (seen_.size() > kMaxFiles || depth > kMaxDepth) {
        result_.tooLong = true;
        return;
      }
      const FoundDll found = find_(dll);
      // The system's copy is not read, so its imports are not followed.
      if (found.where == FoundDll::Where::System) continue;
      if (found.where == FoundDll::Where::Nowhere) {
        result_.missing.push_back(dll);
        continue;
      }
      if (!found.image) {
        result_.unreadable = dll;
        return;
      }
      result_.beside.push_back(dll);
      if (found.image->bits != bits_) result_.otherBitness.push_back(dll);
      Follow(found.image->dlls, depth + 1);
    }
  }

  ImportWalk& result() { return result_; }

 private:
  bool Ended() const { return result_.tooLong || !result_.unreadable.empty(); }

  const int bits_;
  const std::function<FoundDll(const std::string&)>& find_;
  std::set<std::string> seen_;
  ImportWalk result_;
};

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsCygwinDll(std::string_view name) {
  const std::string lower = LowerAscii(name);
  // More than 7 characters: "cyg.dll" (7) is refused, and "cyg1.dll" (8) is the shortest name
  // accepted.
  return lower.size() > 7 && lower.compare(0, 3, "cyg") == 0 &&
         lower.compare(lower.size() - 4, 4, ".dll") == 0 &&
         lower.find_first_of("\\/:") == std::string::npos;
}

ImportWalk WalkCygwinImports(const PeImports& program,
                             const std::function<FoundDll(const std::string& dll)>& find) {
  Walk walk(program.bits, find);
  walk.Follow(program.dlls, 0);
  return std::move(walk.result());
}

}  // namespace mirvo
