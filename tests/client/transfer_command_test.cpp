/*
 * Checks how transfer settings and an install folder become one cmd.exe line that runs the bundled
 * rsync, and how RunTransfer writes the password file before starting that line.
 * BuildTransferCommand is compared whole, including the runs of blanks left by empty option slots,
 * and its output is split again to prove every argument arrives whole. RunTransfer is driven
 * through a FakePlatform, whose recorded events, files and watches show what was written, in which
 * order, and which watch the caller gets back.
 */
#include "client/transfer_command.h"

#include <gtest/gtest.h>

#include "foundation/command_line.h"
#include "support/fake_platform.h"

namespace mirvo {
namespace {

using testing::FakePlatform;

const std::string kFolder = "D:\\Tools\\Sync";

// The documented examples use the server address "A".
TransferSettings AtA(TransferSettings settings) {
  // Only the address is set; the other defaults show in the expected lines as port 873, module
  // test, user test, compression on and local folder /cygdrive/c/test.
  settings.ServerAddress = "A";
  return settings;
}

// Each flag moves one visible piece: PushToServer swaps the two operands, KeepConsole turns /c
// into /k, Authenticate adds --password-file and puts user before the @, DeleteExtraneous adds
// --delete, and turning Compress off makes -avz into -av.
TEST(BuildTransferCommand, ReproducesTheDocumentedExamples) {
  struct Case {
    const char* name;
    TransferSettings settings;
    std::string line;
  } cases[] = {
      {"pull", AtA({}),
       "cmd.exe /c D:\\Tools\\Sync\\bin\\rsync -avz --progress  --partial --port=873   "
       "test@A::test /cygdrive/c/test"},
      {"push", AtA({.PushToServer = true}),
       "cmd.exe /c D:\\Tools\\Sync\\bin\\rsync -avz --progress  --partial --port=873   "
       "/cygdrive/c/test test@A::test"},
      {"push, delete, keep console, authenticate",
       AtA({.PushToServer = true,
            .DeleteExtraneous = true,
            .KeepConsole = true,
            .Authenticate = true}),
       "cmd.exe /k D:\\Tools\\Sync\\bin\\rsync -avz --progress  --partial --port=873  --delete   "
       "--password-file=/cygdrive/D/Tools/Sync/rsync.secrets   /cygdrive/c/test user@A::test"},
      {"no compression", AtA({.Compress = false}),
       "cmd.exe /c D:\\Tools\\Sync\\bin\\rsync -av --progress  --partial --port=873   "
       "test@A::test /cygdrive/c/test"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildTransferCommand(c.settings, kFolder), c.line) << c.name;
  }
  // 104 is the length of the pull line above.
  EXPECT_EQ(BuildTransferCommand(AtA({}), kFolder).size(), 104u);
}

// With neither flag three blanks follow the port; --delete brings two blanks before it, and the
// password option brings three, so each slot keeps its blanks even when empty. A folder without a
// drive colon, T, still maps to /cygdrive/T.
TEST(BuildTransferCommand, StretchBetweenPortAndFirstOperand) {
  struct Case {
    bool deleteExtraneous;
    bool authenticate;
    std::string stretch;
  } cases[] = {
      {false, false, "   "},
      {true, false, "  --delete   "},
      {false, true, "   --password-file=/cygdrive/T/rsync.secrets   "},
      {true, true, "  --delete   --password-file=/cygdrive/T/rsync.secrets   "},
  };
  for (const Case& c : cases) {
    TransferSettings settings{.ServerAddress = "A",
                              .DeleteExtraneous = c.deleteExtraneous,
                              .Authenticate = c.authenticate};
    // Without authentication the part before the @ is the module name, default test, as the module
    // a b case below also shows; with it, the user name, default user.
    const std::string user = c.authenticate ? "user" : "test";
    EXPECT_EQ(BuildTransferCommand(settings, "T"),
              "cmd.exe /c T\\bin\\rsync -avz --progress  --partial --port=873" + c.stretch + user +
                  "@A::test /cygdrive/c/test");
  }
}

// Texts are not cleaned: a folder ending in a backslash gives a doubled backslash before bin and a
// doubled slash before rsync.secrets, a trailing backslash on the local folder becomes a trailing
// slash, a /cygdrive path is prefixed again, and empty address, port and module leave --port= and
// a bare @::.
TEST(BuildTransferCommand, PathsAndEmptyTextsAsTyped) {
  struct Case {
    TransferSettings settings;
    std::string folder;
    std::string line;
  } cases[] = {
      {{.ServerAddress = "A", .Authenticate = true},
       "E:\\",
       "cmd.exe /c E:\\\\bin\\rsync -avz --progress  --partial --port=873   "
       "--password-file=/cygdrive/E//rsync.secrets   user@A::test /cygdrive/c/test"},
      {{.ServerAddress = "A", .LocalFolder = "c:\\test\\"},
       "D:\\T",
       "cmd.exe /c D:\\T\\bin\\rsync -avz --progress  --partial --port=873   test@A::test "
       "/cygdrive/c/test/"},
      {{.ServerAddress = "A", .LocalFolder = "/cygdrive/c/x"},
       "D:\\T",
       "cmd.exe /c D:\\T\\bin\\rsync -avz --progress  --partial --port=873   test@A::test "
       "/cygdrive//cygdrive/c/x"},
      {{.ServerAddress = "", .Port = "", .Module = "", .LocalFolder = ""},
       "D:\\T",
       "cmd.exe /c D:\\T\\bin\\rsync -avz --progress  --partial --port=   @:: /cygdrive/"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildTransferCommand(c.settings, c.folder), c.line);
}

// An argument holding a space, an ampersand, brackets, an apostrophe or a double quote is wrapped
// in double quotes, and an inner quote becomes \". When the rsync path itself needs quotes, the
// whole rest after /c gets one more pair; in the R&D case the path needs none and no outer pair
// appears.
TEST(BuildTransferCommand, QuotesWhatWouldSplitSoEveryArgumentArrivesWhole) {
  struct Case {
    TransferSettings settings;
    std::string folder;
    std::string line;
    std::vector<std::string> arguments;
  } cases[] = {
      {{.ServerAddress = "127.0.0.1", .LocalFolder = "D:\\My Documents", .Authenticate = true},
       "C:\\Program Files\\MIRVO",
       "cmd.exe /c \"\"C:\\Program Files\\MIRVO\\bin\\rsync\" -avz --progress  --partial "
       "--port=873   \"--password-file=/cygdrive/C/Program Files/MIRVO/rsync.secrets\"   "
       "user@127.0.0.1::test \"/cygdrive/D/My Documents\"\"",
       {"C:\\Program Files\\MIRVO\\bin\\rsync", "-avz", "--progress", "--partial", "--port=873",
        "--password-file=/cygdrive/C/Program Files/MIRVO/rsync.secrets", "user@127.0.0.1::test",
        "/cygdrive/D/My Documents"}},
      {{.ServerAddress = "127.0.0.1", .LocalFolder = "D:\\R&D", .PushToServer = true},
       "D:\\T",
       "cmd.exe /c D:\\T\\bin\\rsync -avz --progress  --partial --port=873   "
       "\"/cygdrive/D/R&D\" test@127.0.0.1::test",
       {"D:\\T\\bin\\rsync", "-avz", "--progress", "--partial", "--port=873", "/cygdrive/D/R&D",
        "test@127.0.0.1::test"}},
      {{.ServerAddress = "127.0.0.1", .Module = "a b", .LocalFolder = "d:\\say \"x\""},
       "D:\\T",
       "cmd.exe /c D:\\T\\bin\\rsync -avz --progress  --partial --port=873   "
       "\"a b@127.0.0.1::a b\" \"/cygdrive/d/say \\\"x\\\"\"",
       {"D:\\T\\bin\\rsync", "-avz", "--progress", "--partial", "--port=873", "a b@127.0.0.1::a b",
        "/cygdrive/d/say \"x\""}},
      {{.ServerAddress = "127.0.0.1",
        .LocalFolder = "Z:\\Tom's",
        .PushToServer = true,
        .Authenticate = true},
       "Z:\\[1]",
       "cmd.exe /c \"\"Z:\\[1]\\bin\\rsync\" -avz --progress  --partial --port=873   "
       "\"--password-file=/cygdrive/Z/[1]/rsync.secrets\"   \"/cygdrive/Z/Tom's\" "
       "user@127.0.0.1::test\"",
       {"Z:\\[1]\\bin\\rsync", "-avz", "--progress", "--partial", "--port=873",
        "--password-file=/cygdrive/Z/[1]/rsync.secrets", "/cygdrive/Z/Tom's",
        "user@127.0.0.1::test"}},
  };
  for (const Case& c : cases) {
    const std::string line = BuildTransferCommand(c.settings, c.folder);
    EXPECT_EQ(line, c.line);
    const std::string prefix = "cmd.exe /c ";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    // The interpreter rule is applied with a predicate that answers true for whatever it is asked;
    // the remainder is then split by Windows argument rules and must equal the arguments rsync
    // should receive.
    std::string rest = ApplyInterpreterQuoteRule(line.substr(prefix.size()),
                                                 [](std::string_view) { return true; });
    EXPECT_EQ(SplitWindowsArguments(rest), c.arguments) << line;
  }
}

// The password file is written before the command runs, and only with authentication. Each written
// file ends in CR LF and is private: no password set gives the settings' default, an empty one
// gives just CR LF, and a non-ASCII one is stored as the four bytes listed.
TEST(RunTransfer, WritesThePasswordFileOnlyWithAuthenticationThenStarts) {
  struct Case {
    TransferSettings settings;
    std::vector<std::string> events;
    const char* passwordFile;  // nullptr: none written
  } cases[] = {
      {{.ServerAddress = "127.0.0.1"},
       {"run normal " + BuildTransferCommand({.ServerAddress = "127.0.0.1"}, kFolder)},
       nullptr},
      {{.ServerAddress = "127.0.0.1", .Authenticate = true},
       {"write D:\\Tools\\Sync\\rsync.secrets",
        "run normal " +
            BuildTransferCommand({.ServerAddress = "127.0.0.1", .Authenticate = true}, kFolder)},
       "504182\r\n"},
      {{.ServerAddress = "127.0.0.1", .Authenticate = true, .Password = ""},
       {"write D:\\Tools\\Sync\\rsync.secrets",
        "run normal " +
            BuildTransferCommand({.ServerAddress = "127.0.0.1", .Authenticate = true}, kFolder)},
       "\r\n"},
      {{.ServerAddress = "127.0.0.1", .Authenticate = true, .Password = "密码"},
       {"write D:\\Tools\\Sync\\rsync.secrets",
        "run normal " +
            BuildTransferCommand({.ServerAddress = "127.0.0.1", .Authenticate = true}, kFolder)},
       "\xC3\xDC\xC2\xEB\r\n"},
  };
  for (const Case& c : cases) {
    FakePlatform platform;
    Result<std::shared_ptr<CommandWatch>> started = RunTransfer(platform, c.settings);
    ASSERT_TRUE(started.ok());
    EXPECT_EQ(platform.events, c.events);
    // The caller follows the very command that was started.
    ASSERT_EQ(platform.watches.size(), 1u);
    // The caller gets the very watch the platform created.
    EXPECT_EQ(started.value().get(), platform.watches.front().get());
    auto file = platform.files.find("D:\\Tools\\Sync\\rsync.secrets");
    if (c.passwordFile == nullptr) {
      EXPECT_EQ(file, platform.files.end());
    } else {
      ASSERT_NE(file, platform.files.end());
      EXPECT_EQ(file->second.bytes, c.passwordFile);
      EXPECT_EQ(file->second.access, FileAccess::Private);
    }
  }
}

// Without authentication an earlier password file stays untouched.
TEST(RunTransfer, LeavesAnEarlierPasswordFileWithoutAuthentication) {
  FakePlatform platform;
  platform.files["D:\\Tools\\Sync\\rsync.secrets"] = {"old\r\n", FileAccess::Private};
  ASSERT_TRUE(RunTransfer(platform, {.ServerAddress = "127.0.0.1"}).ok());
  EXPECT_EQ(platform.files["D:\\Tools\\Sync\\rsync.secrets"].bytes, "old\r\n");
}

// An unwritable password file fails with a message naming it and starts no command; a password
// with an emoji fails before any event, and a platform that cannot start commands yields a failed
// result.
TEST(RunTransfer, FailuresStartNothingAndSaySo) {
  FakePlatform unwritable;
  unwritable.unwritable.insert("D:\\Tools\\Sync\\rsync.secrets");
  Status status =
      RunTransfer(unwritable, {.ServerAddress = "127.0.0.1", .Authenticate = true}).status();
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("rsync.secrets"), std::string::npos);
  EXPECT_TRUE(unwritable.commands.empty());

  FakePlatform emoji;
  status =
      RunTransfer(emoji, {.ServerAddress = "127.0.0.1", .Authenticate = true, .Password = "x😀"})
          .status();
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().message.find("密码"), std::string::npos);
  EXPECT_TRUE(emoji.events.empty());

  FakePlatform cannotStart;
  cannotStart.failCommands = true;
  EXPECT_FALSE(RunTransfer(cannotStart, {.ServerAddress = "127.0.0.1"}).ok());
}

}  // namespace
}  // namespace mirvo
