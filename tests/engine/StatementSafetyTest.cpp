// Every text that a person, a settings file, the server or a backup supplies and that would reach
// a statement or a path unquoted: what would change the statement, or lead elsewhere, is refused
// before anything is changed, with a message that names it. Names that a backup of today's
// servers quotes reach the server as names and change nothing else.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/Failure.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

class StatementSafety : public EngineOnServer {
 protected:
  // A backup folder of the export layout holding one table's two files.
  std::string BackupFolder(const std::string& table, const std::string& definition) {
    const std::string folder = scratch_ / "backup";
    fs::create_directories(folder);
    std::ofstream(folder + "/" + table + ".sql") << definition << ";\n";
    std::ofstream(folder + "/" + table + ".txt") << "1\n";
    SealBackupAsItIs(folder);
    return folder;
  }
  std::vector<std::string> Listed(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }
  // Statements beyond connecting, reading and the session's own settings.
  std::vector<std::string> ChangingStatements() const {
    std::vector<std::string> sent;
    for (const auto& statement : Statements()) {
      const bool harmless = statement == "CONNECT " || statement == "DISCONNECT " ||
                            statement.rfind("SHOW ", 0) == 0 || statement.rfind("SELECT @@", 0) == 0 ||
                            statement == "SET NAMES utf8mb4" || statement.rfind("SET sql_mode = ", 0) == 0;
      if (!harmless) sent.push_back(statement);
    }
    return sent;
  }

  TScratchFolder scratch_;
};

TEST_F(StatementSafety, TextsThatWouldChangeAStatementOrLeadElsewhereAreRefused) {
  const struct {
    const char* what;
    std::function<bool()> run;
    std::string shown;  // part of the one message the person sees
  } rows[] = {
      // Database names, as typed, ticked in the server's list or set in the settings file.
      {"typed database name that ends the statement",
       [&] { return engine_.BackupDB(db_ + ";DROP DATABASE mysql", scratch_.Path(), true); },
       "Database" + db_ + ";DROP DATABASE mysql does not exist."},
      {"database name of the unattended backup with a backquote",
       [&] {
         engine_.SetDbName("sv`x");
         engine_.SetSavePath(scratch_.Path());
         return engine_.AutoBackupDB();
       },
       "Databasesv`x does not exist."},
      {"database name whose tables are listed, where a query takes \":\" for a parameter",
       [&] {
         try {
           engine_.GetTableList("sv_x:y");
           return true;
         } catch (const Failure& refused) {
           ui_.ShowMessage(refused.Message());
           return false;
         }
       },
       "\"sv_x:y\" holds \":\""},
      // Table names that repair and optimize send unquoted.
      {"table name that ends the statement",
       [&] {
         Admin("CREATE TABLE " + db_ + ".`t; DROP DATABASE mysql` (x INT)");
         engine_.RepairDB(db_);
         return false;
       },
       "\"t; DROP DATABASE mysql\" holds \";\""},
#ifndef _WIN32
      // Folders, as typed or set in the settings file. (On Windows "\" is the separator, which
      // the statements name as "/".)
      {"restore folder with a backslash",
       [&] {
         fs::create_directories(scratch_ / "a\\b");
         return engine_.RestoreDB(db_, scratch_ / "a\\b", {"t.sql"});
       },
       "holds a backslash"},
#endif
      // File names and contents of a backup folder or an archive.
      {"definition file that is no table's definition",
       [&] { return engine_.RestoreDB(db_, BackupFolder("t", "DROP DATABASE mysql"), {"t.sql"}); },
       "t.sql cannot be restored: it does not define the table t"},
      {"definition file of another table",
       [&] { return engine_.RestoreDB(db_, BackupFolder("t", "CREATE TABLE `u` (x INT)"), {"t.sql"}); },
       "t.sql cannot be restored: it does not define the table t"},
  };

  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Admin("DROP DATABASE IF EXISTS " + db_);
    Admin("CREATE DATABASE " + db_);
    Admin("CREATE TABLE " + db_ + ".keep (x INT)");
    Admin("INSERT INTO " + db_ + ".keep VALUES (42)");
    ui_.messages.clear();
    ui_.monitorLines.clear();

    EXPECT_FALSE(row.run());
    ASSERT_EQ(ui_.messages.size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_THAT(ui_.messages[0].text, HasSubstr(row.shown));
    EXPECT_THAT(ChangingStatements(), IsEmpty());
    EXPECT_EQ(AdminRows("SELECT x FROM " + db_ + ".keep"), (std::vector<std::vector<std::string>>{{"42"}}));
    for (const auto& name : Listed(scratch_.Path())) EXPECT_THAT(name, ::testing::Not(HasSubstr(".txt"))) << name;
    fs::remove_all(scratch_ / "backup");
  }
}

}  // namespace
}  // namespace sorvane::testing
