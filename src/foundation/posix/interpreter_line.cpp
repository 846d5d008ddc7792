/*
 * Splits a "cmd.exe /c|/k REST" line into the words of the program it runs, and turns that program
 * word into a native file path. ParseInterpreterLine reads the first two blank-separated words and
 * checks them. It then drops the blanks before REST and passes REST through
 * ApplyInterpreterQuoteRule with programExists. SplitWindowsArguments splits the result.
 * ResolveProgram reads every backslash as "/" and checks a path that holds a slash as given. It
 * looks a bare name up folder by folder in the ':'-separated searchPath.
 */
#include "foundation/posix/interpreter_line.h"

#include <algorithm>
#include <cctype>

#include "foundation/command_line.h"

namespace mirvo {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string Slashes(std::string_view word) {
  std::string path(word);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The bare name is tried first, so a file "x" is chosen over "x.exe" when both exist.
std::optional<std::string> BareOrExe(const std::string& path, const FileLookup& fileExists) {
  if (fileExists(path)) return path;
  if (fileExists(path + ".exe")) return path + ".exe";
  return std::nullopt;
}

}  // namespace

Result<InterpreterCommand> ParseInterpreterLine(
    std::string_view commandLine, const std::function<bool(std::string_view)>& programExists) {
  std::string_view rest = commandLine;
  // Skips leading blanks and tabs, then takes text up to the next one; on text that is all blanks
  // it returns an empty word and leaves rest empty.
  auto takeWord = [&rest]() {
    std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) start = rest.size();
    rest.remove_prefix(start);
    std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    std::string word(rest.substr(0, end));
    rest.remove_prefix(end);
    return word;
  };
  // Only these two words are lowercased, so "CMD.EXE /K" is accepted while REST keeps its own
  // case.
  std::string interpreter = Lower(takeWord());
  std::string interpreterSwitch = Lower(takeWord());
  if (interpreter != "cmd.exe" && interpreter != "cmd") {
    return Error{"无法执行命令“" + std::string(commandLine) + "”：只支持 cmd.exe /c 或 cmd.exe /k"};
  }
  if (interpreterSwitch != "/c" && interpreterSwitch != "/k") {
    return Error{"无法执行命令“" + std::string(commandLine) + "”：cmd.exe 后面必须是 /c 或 /k"};
  }
  // cmd.exe starts the text after the switch at its first non-blank character.
  std::size_t start = rest.find_first_not_of(" \t");
  rest.remove_prefix(start == std::string_view::npos ? rest.size() : start);

  InterpreterCommand command;
  command.keepOpen = interpreterSwitch == "/k";
  std::string kept = ApplyInterpreterQuoteRule(rest, programExists);
  command.words = SplitWindowsArguments(kept);
  // A first word that splits to empty text (such as a quoted "") leaves no program.
  if (command.words.empty() || command.words.front().empty()) {
    return Error{"无法执行命令“" + std::string(commandLine) + "”：没有要运行的程序"};
  }
  return command;
}

std::optional<std::string> ResolveProgram(std::string_view word, std::string_view searchPath,
                                          const FileLookup& fileExists) {
  std::string path = Slashes(word);
  if (path.empty()) return std::nullopt;
  // A word with a slash, such as "bin\rsync" read as "bin/rsync", is never searched in searchPath;
  // a relative one is taken from the working folder.
  if (path.find('/') != std::string::npos) return BareOrExe(path, fileExists);
  std::size_t begin = 0;
  // The "<=" lets a trailing ':' yield one more, empty entry: "/bin:" tries "/bin", then ".";
  // begin ends at size + 1.
  while (begin <= searchPath.size()) {
    std::size_t end = std::min(searchPath.find(':', begin), searchPath.size());
    std::string folder(searchPath.substr(begin, end - begin));
    if (folder.empty()) folder = ".";
    if (auto found = BareOrExe(folder + "/" + path, fileExists)) return found;
    begin = end + 1;
  }
  return std::nullopt;
}

}  // namespace mirvo
