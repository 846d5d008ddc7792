/*
 * Stands in for the operating system in tests. Files live in a map keyed by path, and each write,
 * append, rename, command run and open is logged to events in call order, so a test can check both
 * the final state and the sequence. Sets the test fills, plus failCommands, choose which calls
 * fail or what they report. Every other query returns a plain field the test may overwrite.
 * Started commands hand back FakeWatch objects kept in watches, which the test ends by hand.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/ansi_code_page.h"
#include "foundation/platform.h"
#include "support/fake_watch.h"

namespace mirvo::testing {

// One file's content and the access it was written with; an append to a missing path creates one
// with Normal access.
struct StoredFile {
  std::string bytes;
  FileAccess access = FileAccess::Normal;
};

// Records files and command lines in memory, in the order they happen. Conversion uses the build's
// real ANSI code page.
class FakePlatform : public Platform {
 public:
  explicit FakePlatform(std::string programFolder = "D:\\Tools\\Sync")
      : folder(std::move(programFolder)) {}

  std::string ProgramFolder() const override { return folder; }
  bool FileExists(const std::string& path) const override {
    // A path in hidden reads as absent only here; ReadFileBytes and ReadFileRange still find it.
    return files.count(path) != 0 && hidden.count(path) == 0;
  }
  std::string SystemFolder() const override { return systemFolder; }
  PathStyle FolderStyle() const override { return PathStyle::Windows; }
  std::string ResolveFolder(const std::string& typed) const override {
    auto it = links.find(typed);
    return it == links.end() ? typed : it->second;
  }
  std::string HomeFolder() const override { return home; }
  FolderContent LookAtFolder(const std::string& typed) const override {
    auto it = folderContent.find(typed);
    // An unlisted folder counts as having entries, so only folders a test lists report anything
    // else.
    return it == folderContent.end() ? FolderContent::HasEntries : it->second;
  }
  Status WriteFileBytes(const std::string& path, std::string_view bytes,
                        FileAccess access) override {
    // The event is logged before the failure check, so a refused write still shows in events.
    events.push_back("write " + path);
    if (unwritable.count(path) != 0) {
      return Error{"无法写入文件“" + path + "”：拒绝访问"};
    }
    // A path in vanishAfterWrite reports success but stores nothing; otherwise the write replaces
    // any earlier content and access.
    if (!vanishAfterWrite.count(path)) files[path] = StoredFile{std::string(bytes), access};
    return Status::Ok();
  }
  Result<std::string> ReadFileBytes(const std::string& path) const override {
    auto it = files.find(path);
    if (it == files.end()) return Error{"无法读取文件“" + path + "”：文件不存在"};
    return it->second.bytes;
  }
  Result<std::string> ReadFileRange(const std::string& path, std::uint64_t offset,
                                    std::size_t length) const override {
    auto it = files.find(path);
    if (it == files.end()) return Error{"无法读取文件“" + path + "”：文件不存在"};
    // Records the length asked for, not the bytes returned: offset 8 and length 5 on a 10-byte
    // file return 2 bytes yet raise largestRead to 5.
    largestRead = std::max(largestRead, length);
    const std::string& bytes = it->second.bytes;
    // An offset at or past the end gives an empty string rather than an error, and substr trims a
    // length that runs past the end.
    return offset >= bytes.size() ? std::string() : bytes.substr(offset, length);
  }
  Status AppendFileBytes(const std::string& path, std::string_view bytes) override {
    events.push_back("append " + path);
    if (unwritable.count(path) != 0) {
      return Error{"无法写入文件“" + path + "”：拒绝访问"};
    }
    files[path].bytes += bytes;
    return Status::Ok();
  }
  Result<std::uint64_t> FileSize(const std::string& path) const override {
    // The unreadable check comes first, so it fails even for a stored file; a path never stored
    // has size 0, not an error.
    if (unreadable.count(path) != 0) return Error{"无法读取文件“" + path + "”：拒绝访问"};
    auto it = files.find(path);
    return std::uint64_t{it == files.end() ? 0 : it->second.bytes.size()};
  }
  Status RenameReplacing(const std::string& from, const std::string& to) override {
    events.push_back("rename " + from + " " + to);
    auto it = files.find(from);
    // Only the target is checked against unwritable; a missing source fails with the same error.
    if (it == files.end() || unwritable.count(to) != 0) {
      return Error{"无法把文件“" + from + "”改名为“" + to + "”：拒绝访问"};
    }
    // The target is replaced whole, content and access, and the source is removed.
    files[to] = it->second;
    files.erase(from);
    return Status::Ok();
  }
  std::string LocalTimestamp() const override { return timestamp; }
  Result<std::string> Utf8ToAnsi(std::string_view utf8) const override { return EncodeAnsi(utf8); }
  Result<std::string> AnsiToUtf8(std::string_view ansi) const override { return DecodeAnsi(ansi); }
  Result<std::shared_ptr<CommandWatch>> RunCommand(const std::string& commandLine, WindowMode mode,
                                                   std::string_view windowTitle = {}) override {
    events.push_back(std::string(mode == WindowMode::Hidden ? "run hidden " : "run normal ") +
                     commandLine);
    // The command is recorded even when failCommands makes the start fail, but only a started one
    // gets a watch.
    commands.push_back({commandLine, mode, std::string(windowTitle)});
    if (failCommands) return Error{"无法启动命令：测试"};
    auto watch = std::make_shared<FakeWatch>();
    watches.push_back(watch);
    // The caller gets the same FakeWatch that is kept in watches, so a test can end it and fire
    // the callback the caller passed to OnEnded.
    return std::shared_ptr<CommandWatch>(watch);
  }
  int FirstBindablePort() const override { return firstBindablePort; }
  void StopStartedCommands() override {
    events.push_back("stop started commands");
    // Only counts and logs; the watches already handed out keep their state.
    ++stopsAtClose;
  }
  bool PortAccepts(int port) const override { return acceptingPorts.count(port) != 0; }
  Status OpenWebAddress(const std::string& address) override {
    events.push_back("open " + address);
    return Status::Ok();
  }
  Status OpenFile(const std::string& path) override {
    events.push_back("open file " + path);
    return Status::Ok();
  }

  struct Command {
    std::string line;
    WindowMode mode;
    std::string title;
  };

  std::string folder;
  std::string systemFolder = "C:\\Windows\\system32";
  std::map<std::string, StoredFile> files;
  std::string home = "C:\\Users\\张三";
  std::map<std::string, std::string> links;            // typed folder → where it resolves to
  std::map<std::string, FolderContent> folderContent;  // HasEntries unless listed
  std::set<std::string> hidden;                        // found by nobody, like a hidden file
  std::set<std::string> unwritable;                    // writes fail, as in a read-only folder
  std::set<std::string> vanishAfterWrite;  // writes "succeed" but the file is not found after
  std::set<std::string> unreadable;        // its size cannot be read
  std::string timestamp = "2026-12-09T20:01:02+08:00";
  bool failCommands = false;
  int firstBindablePort = 0;            // as for root or on Windows
  int stopsAtClose = 0;                 // how often StopStartedCommands() was asked for
  std::set<int> acceptingPorts;         // loopback ports PortAccepts reports
  mutable std::size_t largestRead = 0;  // the most bytes ReadFileRange was asked for at once
  std::vector<std::string> events;      // writes, appends, renames, runs and opens, in order
  std::vector<Command> commands;
  std::vector<std::shared_ptr<FakeWatch>> watches;
};

}  // namespace mirvo::testing
