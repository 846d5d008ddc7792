// mirvo_rsync_bundle RSYNC_BIN THIRD_PARTY OUT_BIN
//
// Lays out the bin folder of the zip with rsync: from RSYNC_BIN (a Cygwin rsync.exe and its DLLs)
// rsync.exe and exactly the Cygwin DLLs it loads, found by following the import tables
// (WalkCygwinImports; system DLLs left out), each copied unchanged; for each of them the licence
// texts that THIRD_PARTY/licences.tsv names, from THIRD_PARTY/licences; and the notice
// 第三方组件.txt. A needed DLL that RSYNC_BIN lacks, or that the table does not know, ends it with
// its name and status 1, before anything is written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/import_walk.h"
#include "foundation/pe_imports.h"

namespace fs = std::filesystem;
using mirvo::LowerAscii;

namespace {

// One line of licences.tsv: the file as written there, its component, its licence, and the names
// of its licence texts, which main copies from THIRD_PARTY/licences and lists in the notice.
struct Row {
  std::string file, component, licence;
  std::vector<std::string> texts;
};

// Only the bytes asked for: the import walk reads headers and import tables, never whole files.
std::optional<mirvo::PeImports> ReadImage(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Each request seeks afresh; clear() drops the eof or fail state that an earlier short read
  // left, which would otherwise make every later seek and read fail.
  return mirvo::ReadPeImports([&in](std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    // A read past the end yields fewer bytes, and the result is cut to what was read, so a short
    // file gives a short string rather than one padded with zeros.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return std::optional<std::string>(std::move(bytes));
  });
}

// Each kept line has exactly four tab-separated fields. Blank lines, lines starting with '#' and
// lines with any other field count are skipped without a word. The fourth field splits on
// whitespace, so "a.txt b.txt" gives two texts. A file named twice, compared in lower case, keeps
// its last row. A missing table reads as empty, so every file then fails in main for lack of a
// licence.
std::map<std::string, Row> ReadTable(const fs::path& path) {
  std::map<std::string, Row> rows;  // by the lower-case file name
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() != 4) continue;
    Row row{fields[0], fields[1], fields[2], {}};
    std::stringstream texts(fields[3]);
    for (std::string text; texts >> text;) row.texts.push_back(text);
    rows[LowerAscii(row.file)] = row;
  }
  return rows;
}

// Rows come in the order main copied the files, rsync.exe first. A row's texts join with ", ", so
// {"a", "b"} becomes "a, b".
std::string Notice(const std::vector<const Row*>& rows) {
  std::string table;
  for (const Row* row : rows) {
    std::string texts;
    for (const std::string& text : row->texts) texts += (texts.empty() ? "" : ", ") + text;
    table += "  " + row->file + "\t" + row->component + "\t" + row->licence + "\t" + texts + "\n";
  }
  // The text is UTF-8 and starts with its byte order mark; main turns each line end into CRLF as
  // it writes.
  return "\xEF\xBB\xBF"
         "MIRVO 附带的第三方组件\n"
         "\n"
         "bin 文件夹中的以下文件不是 MIRVO 写的：它们是 Cygwin 项目发布的 rsync 和它需要的库，原样复制，\n"
         "未作任何修改。每个文件按它自己的许可证分发，许可证全文就在这个 bin 文件夹里：\n"
         "\n"
         "  文件\t组件（Cygwin 源码包）\t许可证\t许可证全文\n" +
         table +
         "\n"
         "源代码：这些文件来自 Cygwin 的二进制软件包。与它们版本相同的源码包由 Cygwin 发布：\n"
         "https://cygwin.com/packages/ 及其镜像（每个软件包的 -src 压缩包），也可以用 Cygwin 的安装\n"
         "程序 setup-x86_64.exe 勾选 “Src” 下载；已从镜像撤下的旧版本可在 Cygwin Time Machine 找到。\n"
         "谁转发这个压缩包（无论是否收费），谁就必须同样提供这些源代码（GPL 和 LGPL 的要求）：\n"
         "附上这些源码包，或附上提供它们的书面承诺。\n"
         "\n"
         "Third-party components shipped with MIRVO\n"
         "\n"
         "The files listed above are not written by MIRVO: they are rsync and the libraries it needs, as\n"
         "published by the Cygwin project, copied unchanged. Each is distributed under its own licence,\n"
         "whose full text is in this bin folder (columns: file, component (Cygwin source package),\n"
         "licence, licence texts).\n"
         "\n"
         "Sources: the files come from Cygwin's binary packages. The source packages of the same\n"
         "versions are published by Cygwin at https://cygwin.com/packages/ and its mirrors (each\n"
         "package's -src archive), or with Cygwin's setup-x86_64.exe by ticking \"Src\"; versions taken\n"
         "off the mirrors are kept by the Cygwin Time Machine. Whoever passes this zip on, for a fee or\n"
         "not, must offer these sources too (as the GPL and the LGPL require): include the source\n"
         "packages, or a written offer to provide them.\n";
}

// Reports and yields status 1 in one expression, so a caller can record the failure and go on
// checking.
int Fail(const std::string& message) {
  std::cerr << "mirvo_rsync_bundle: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: mirvo_rsync_bundle RSYNC_BIN THIRD_PARTY OUT_BIN");
  const fs::path source = argv[1], thirdParty = argv[2], out = argv[3];

  // Keys are lower case because the DLL names in import tables need not match the case of the
  // files on disk.
  std::map<std::string, fs::path> files;  // what RSYNC_BIN holds, by the lower-case name
  std::error_code error;
  // A failure to open or advance sets error and ends the loop; the check below reports it.
  for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
    if (entry.is_regular_file()) files[LowerAscii(entry.path().filename().string())] = entry.path();
  }
  if (error) return Fail(source.string() + ": " + error.message());
  if (!files.count("rsync.exe")) return Fail("rsync.exe is not in " + source.string());
  const std::optional<mirvo::PeImports> rsync = ReadImage(files["rsync.exe"]);
  if (!rsync) return Fail("rsync.exe is no PE file: " + files["rsync.exe"].string());

  const mirvo::ImportWalk walk = mirvo::WalkCygwinImports(*rsync, [&](const std::string& dll) {
    auto it = files.find(LowerAscii(dll));
    if (it == files.end()) return mirvo::FoundDll{};
    return mirvo::FoundDll{mirvo::FoundDll::Where::Beside, ReadImage(it->second)};
  });
  // Every problem is reported, not only the first, before status decides whether anything is
  // written.
  int status = 0;
  for (const std::string& dll : walk.missing)
    status = Fail(dll + ", which rsync.exe needs, is not in " + source.string());
  for (const std::string& dll : walk.otherBitness)
    status = Fail(dll + " is not of rsync.exe's word size (" + std::to_string(rsync->bits) + ")");
  if (!walk.unreadable.empty()) status = Fail(walk.unreadable + " is no PE file");
  if (walk.tooLong) status = Fail("the chain of DLLs is longer than any real one");

  const std::map<std::string, Row> table = ReadTable(thirdParty / "licences.tsv");
  std::vector<std::string> copied = {"rsync.exe"};
  // rsync.exe is followed by the DLLs the walk found beside it in RSYNC_BIN.
  copied.insert(copied.end(), walk.beside.begin(), walk.beside.end());
  std::vector<const Row*> rows;
  // A set, so a licence text shared by several files is copied once, in name order.
  std::set<std::string> texts;
  for (const std::string& file : copied) {
    auto row = table.find(LowerAscii(file));
    if (row == table.end()) {
      status = Fail(file + " has no licence in " + (thirdParty / "licences.tsv").string() +
                    ": nothing ships without its licence");
      continue;
    }
    rows.push_back(&row->second);
    texts.insert(row->second.texts.begin(), row->second.texts.end());
  }
  // Nothing has been created yet, so any failure above leaves OUT_BIN as it was.
  if (status != 0) return status;

  fs::create_directories(out, error);
  if (error) return Fail(out.string() + ": " + error.message());
  // Copies overwrite files from earlier runs. Owner write is added so that a read-only source does
  // not leave a copy that the next run cannot overwrite. A failed copy sets status, but the
  // remaining copies still go on.
  auto copy = [&](const fs::path& from, const fs::path& to) {
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, error)) {
      fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, error);
    }
    if (error) status = Fail(from.string() + ": " + error.message());
  };
  for (const std::string& file : copied) {
    // The copy keeps the name as it is on disk, not the case the import table used.
    const fs::path& from = files[LowerAscii(file)];
    copy(from, out / from.filename());
  }
  for (const std::string& text : texts) copy(thirdParty / "licences" / text, out / text);
  std::ofstream notice(out / "第三方组件.txt", std::ios::binary);
  std::string text = Notice(rows);
  // Each "\n" becomes "\r\n" for Windows line ends; the stream is binary, so nothing else is
  // translated.
  for (char c : text) {
    if (c == '\n') notice << '\r';
    notice << c;
  }
  // flush() also reports an open that failed, since nothing can be written to a stream that never
  // opened.
  if (!notice.flush()) status = Fail("cannot write " + (out / "第三方组件.txt").string());
  return status;
}
