// sorvane-tool's engine commands end to end against the throwaway server.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/ScratchFolder.h"
#include "tests/ShellRun.h"
#include "tests/TestFiles.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// The result of one tool run: exit status, standard output, and standard error read back from a
// file.
struct TToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

class EngineCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own database, named after the test, so tests share no tables.
    db_ = std::string("svtool_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Any database left by an earlier run is dropped. Table t is then made with the rows (1,'one')
    // and (2,NULL). A nonzero status means no server answered.
    ASSERT_EQ(Tool("exec \"DROP DATABASE IF EXISTS " + db_ + "; CREATE DATABASE " + db_ + "; "
                   "CREATE TABLE " + db_ + ".t (id INT, name VARCHAR(10)) ENGINE=MyISAM; "
                   "INSERT INTO " + db_ + ".t VALUES (1,'one'),(2,NULL)\" " + kRoot)
                  .status,
              0)
        << "No server answers on 127.0.0.1:3306: run the tests through scripts/sandbox-server.sh";
  }
  void TearDown() override {
    // The status is ignored because the database may already be gone.
    Tool("exec \"DROP DATABASE IF EXISTS " + db_ + "\" " + kRoot);
  }

  // Runs sorvane-tool with the arguments (shell words), standard error kept apart.
  TToolRun Tool(const std::string& args) {
    // Every run overwrites the same file, and its text is read back only after the shell has
    // ended.
    const std::string errFile = streams_ / "stderr.txt";
    using namespace sorvane::testing;
    const auto shell = RunShell(Quoted(ProgramPath(SORVANE_TOOL_PATH)) + " " + args + " 2>" + Quoted(errFile));
    return {shell.status, shell.output, StreamText(sorvane::ReadText(errFile))};
  }

  // These connection options are appended after the command in most tests, so options after the
  // command are exercised throughout.
  const std::string kRoot = "--host 127.0.0.1 --login root";
  // Holds the backups, scripts, password and settings files that the tests make.
  sorvane::testing::TScratchFolder scratch_;
  // Apart from the backups, which digest every file in their folder: cmd.exe (Wine's at least)
  // keeps the file open, unreadable to others, while the tool runs.
  sorvane::testing::TScratchFolder streams_;
  std::string db_;
};

TEST_F(EngineCommands, CatalogueAndConsole) {
  // The newlines around the name stop a database whose name merely contains db_ from matching.
  EXPECT_THAT(Tool("databases " + kRoot).out, HasSubstr("\n" + db_ + "\n"));
  EXPECT_EQ(Tool("tables " + db_ + " " + kRoot).out, "t\n");
  const TToolRun query = Tool("query \"SELECT id, name FROM " + db_ + ".t ORDER BY id\" " + kRoot);
  EXPECT_EQ(query.status, 0);
  // The NULL name prints as nothing between the tab and the newline.
  EXPECT_EQ(query.out, "id\tname\n1\tone\n2\t\n");
  const std::string compression = "query \"SHOW STATUS LIKE 'Compression'\" " + kRoot;
  // The server is on this computer: no compression unless asked for.
  EXPECT_EQ(Tool(compression).out, "Variable_name\tValue\nCompression\tOFF\n");
  EXPECT_EQ(Tool(compression + " --compression on").out, "Variable_name\tValue\nCompression\tON\n");
  const TToolRun failed = Tool("tables nosuchdb " + kRoot);
  EXPECT_EQ(failed.status, 1);
  // A failure prints the error class, two dashes and the server's message on standard error, with
  // status 1.
  EXPECT_EQ(failed.err, "EDatabaseError--Unknown database 'nosuchdb'\n");
}

TEST_F(EngineCommands, MonitorShowsEveryStatementAndItsResult) {
  // --monitor echoes each statement sent, with its result, on standard output. The order shows the
  // repair running between the write lock and its release.
  const TToolRun run = Tool("repair " + db_ + " --monitor " + kRoot);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("LOCK TABLES t WRITE\nResult: OK.\nREPAIR TABLE t\nResult: OK.\nUNLOCK TABLES\n"));
  EXPECT_EQ(run.err, "");
}

TEST_F(EngineCommands, FailedStepsGiveStatusOneWithTheMessage) {
  // One database exists and one is missing; the missing one fails the run with status 1.
  const TToolRun optimize = Tool("optimize " + db_ + " nosuchdb " + kRoot);
  EXPECT_EQ(optimize.status, 1);
  EXPECT_THAT(optimize.err, HasSubstr("Unknown database 'nosuchdb'"));

  // The first insert succeeds, but the second names a table that does not exist, so the run fails
  // and the error names the script's path.
  std::ofstream(scratch_ / "bad.sql") << "INSERT INTO " + db_ + ".t VALUES (3,'x');\n"
                                      << "INSERT INTO " + db_ + ".nowhere VALUES (1);\n";
  const TToolRun script = Tool("run-script " + (scratch_ / "bad.sql") + " " + kRoot);
  EXPECT_EQ(script.status, 1);
  EXPECT_THAT(script.err, HasSubstr("while running " + (scratch_ / "bad.sql")));

  // Options stand anywhere; the server's own reason follows the program's message.
  const TToolRun login = Tool("--host 127.0.0.1 databases --login nobody");
  EXPECT_EQ(login.status, 1);
  EXPECT_EQ(login.err, "Connection to the SQL server failed (host 127.0.0.1, login nobody). "
                       "Access denied for user 'nobody'@'127.0.0.1' (using password: NO)\n");
  // Requiring TLS from a server that offers none fails the connection, and the message names the
  // mode.
  const TToolRun tls = Tool("databases --tls required " + kRoot);
  EXPECT_EQ(tls.status, 1);
  EXPECT_EQ(tls.err, "Connection to the SQL server failed (host 127.0.0.1, login root). The server 127.0.0.1 "
                     "does not offer TLS, and the TLS mode required does not connect without it.\n");
}

TEST_F(EngineCommands, PasswordFromFileOrEnvironment) {
  // The password contains a space, so the password file's whole line must be used, without its
  // newline.
  ASSERT_EQ(Tool("exec \"CREATE OR REPLACE USER svtooluser@'127.0.0.1' IDENTIFIED BY 'se cret'; "
                 "GRANT ALL ON " + db_ + ".* TO svtooluser@'127.0.0.1'\" " + kRoot).status, 0);
  std::ofstream(scratch_ / "pw") << "se cret\n";
  EXPECT_EQ(Tool("tables " + db_ + " --host 127.0.0.1 --login svtooluser --password-file " + (scratch_ / "pw"))
                .status,
            0);
  // SV_PW_TEST is not set yet, so naming it is a usage error, status 2.
  EXPECT_EQ(Tool("tables " + db_ + " --host 127.0.0.1 --login svtooluser --password-env SV_PW_TEST").status, 2);
  // A settings file as the window writes it: the password enciphered.
  const std::string stored = Tool("encrypt-password < " + (scratch_ / "pw")).out;
  std::ofstream(scratch_ / "sorvane.ini") << "[General]\nHost=127.0.0.1\nlogin=svtooluser\npassword=" << stored;
  EXPECT_EQ(Tool("tables " + db_ + " --ini " + (scratch_ / "sorvane.ini")).out, "t\n");
  // Set in this process, so the tool started through the shell inherits it.
  sorvane::testing::SetVariable("SV_PW_TEST", "se cret");
  EXPECT_EQ(Tool("tables " + db_ + " --host 127.0.0.1 --login svtooluser --password-env SV_PW_TEST").out, "t\n");
  Tool("exec \"DROP USER svtooluser@'127.0.0.1'\" " + kRoot);
}

TEST_F(EngineCommands, BackupAndRestoreByFolderAndByArchive) {
  const std::string sum = "query \"CHECKSUM TABLE " + db_ + ".t\" " + kRoot;
  const std::string before = Tool(sum).out;
  // Two equal checksums prove nothing when the first has none: a refused query or a missing table.
  // (Checked by hand: Google Test's regular expressions on Windows know no brackets.)
  const std::string heading = "Table\tChecksum\n" + db_ + ".t\t";
  ASSERT_THAT(before, ::testing::StartsWith(heading));
  // What follows the heading must be digits that do not start with 0, then a newline: "123\n"
  // passes, while "0\n" or "NULL\n" fails.
  const std::string checksum = before.substr(heading.size());
  // find_first_not_of lands on size() - 1 only when the newline at the end is the sole non-digit.
  ASSERT_TRUE(checksum.size() > 1 && checksum.front() != '0' &&
              checksum.find_first_not_of("0123456789") == checksum.size() - 1 && checksum.back() == '\n')
      << before;
  const fs::path archives = scratch_ / "archives";
  fs::create_directories(archives);
  // One backup goes into the scratch folder by name, and the other goes into archives.
  const TToolRun byFolderBackup = Tool("backup " + db_ + " --folder " + scratch_.Path() + " --undated " + kRoot);
  ASSERT_EQ(byFolderBackup.status, 0) << byFolderBackup.err;
  // Standard error is no terminal here: no progress is drawn on it, and a backup has nothing to say.
  EXPECT_EQ(byFolderBackup.err, "");
  ASSERT_EQ(Tool("backup " + db_ + " --archive-dir " + archives.string() + " " + kRoot).status, 0);
  // archives holds a single entry, so the first one is the archive, and it must end in .zip.
  ASSERT_EQ(fs::directory_iterator(archives)->path().extension(), ".zip");

  // The database is dropped before each restore, so a matching checksum can come only from the
  // restored data.
  Tool("exec \"DROP DATABASE " + db_ + "\" " + kRoot);
  const TToolRun byFolder = Tool("restore " + db_ + " --folder " + scratch_.Path() + " " + kRoot);
  EXPECT_EQ(byFolder.status, 0) << byFolder.err;
  EXPECT_EQ(Tool(sum).out, before);

  Tool("exec \"DROP DATABASE " + db_ + "\" " + kRoot);
  const std::string archive = fs::directory_iterator(archives)->path().string();
  const TToolRun byArchive =
      Tool("restore " + db_ + " --archive " + archive + " --work-folder " + scratch_.Path() + " " + kRoot);
  EXPECT_EQ(byArchive.status, 0) << byArchive.err;
  EXPECT_EQ(Tool(sum).out, before);
}

TEST_F(EngineCommands, OptionsStandBeforeOrAfterTheCommand) {
  // The same request, with options before, around and after the command, must list table t each
  // time.
  const std::vector<std::string> commandLines = {"--host 127.0.0.1 --login root tables " + db_,
                                                 "--host 127.0.0.1 tables " + db_ + " --login root",
                                                 "tables --login root " + db_ + " --host 127.0.0.1"};
  for (const auto& args : commandLines) {
    const TToolRun run = Tool(args);
    EXPECT_EQ(run.status, 0) << args << ": " << run.err;
    EXPECT_EQ(run.out, "t\n") << args;
  }
}

TEST_F(EngineCommands, CommandHelpPrintsThatCommandsUsage) {
  // Help is asked for in three ways. Each prints backup's usage, including the TLS modes, and
  // exits 0 with nothing on standard error.
  for (const std::string args : {"backup --help", "--host x backup --help", "help backup"}) {
    const TToolRun run = Tool(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_THAT(run.out, ::testing::StartsWith("usage: sorvane-tool backup DB... --folder DIR")) << args;
    EXPECT_THAT(run.out, HasSubstr("--tls off|preferred|required|verify")) << args;
    EXPECT_EQ(run.err, "") << args;
  }
  // split's usage leaves out the CONNECTION: section.
  EXPECT_THAT(Tool("split --help").out, ::testing::Not(HasSubstr("CONNECTION:")));
}

TEST_F(EngineCommands, WrongCommandLinesGiveStatusTwo) {
  // Each of these is a usage error: no destination, two destinations, no database, an unknown
  // option, an option without its value, a TLS mode not in the list, options with no command, and
  // connection counts of 0, 9 and a word.
  const std::vector<std::string> commandLines = {"backup " + db_, "backup " + db_ + " --folder a --archive b",
                                                 "restore --folder x", "repair --bogus", "tables " + db_ + " --host",
                                                 "tables " + db_ + " --tls sometimes", "--host 127.0.0.1",
                                                 "backup " + db_ + " --folder a --connections 0",
                                                 "restore " + db_ + " --folder a --connections 9",
                                                 "backup " + db_ + " --folder a --connections two"};
  for (const auto& args : commandLines) {
    const TToolRun run = Tool(args);
    EXPECT_EQ(run.status, 2) << args << ": " << run.err;
  }
}

}  // namespace
