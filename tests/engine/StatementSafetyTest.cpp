// Every text that a person, a settings file, the server or a backup supplies and that would reach
// a statement or a path unquoted: what would change the statement, or lead elsewhere, is refused
// before anything is sent, with a message that names it.
#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/LocalDate.h"
#include "support/BackupArchive.h"
#include "support/Failure.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

class StatementSafety : public EngineOnServer {
 protected:
  void TearDown() override {
    for (const auto& db : {"`../../sv_escape`", "`sv_other.db`"}) Admin(std::string("DROP DATABASE IF EXISTS ") + db);
    EngineOnServer::TearDown();
  }
  // A backup folder of the export layout holding one table's two files.
  std::string BackupFolder(const std::string& table, const std::string& definition) {
    const std::string folder = scratch_ / "backup";
    fs::create_directories(folder);
    std::ofstream(folder + "/" + table + ".sql") << definition << ";\n";
    std::ofstream(folder + "/" + table + ".txt") << "1\n";
    return folder;
  }
  std::vector<std::string> Listed(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
  }
  // Statements beyond connecting, listing a database's tables and disconnecting.
  std::vector<std::string> ChangingStatements() const {
    std::vector<std::string> sent;
    for (const auto& statement : Statements())
      if (statement != "CONNECT " && statement != "DISCONNECT " && statement.rfind("SHOW TABLES FROM ", 0) != 0)
        sent.push_back(statement);
    return sent;
  }

  TScratchFolder scratch_;
};

TEST_F(StatementSafety, TextsThatWouldChangeAStatementOrLeadElsewhereAreRefused) {
  const std::string date = TodayYymmdd();
  const struct {
    const char* what;
    std::function<bool()> run;
    std::string shown;  // part of the one message the person sees
  } rows[] = {
      // Database names, as typed, ticked in the server's list or set in the settings file.
      {"typed database name that ends the statement",
       [&] { return engine_.BackupDB(db_ + ";DROP DATABASE mysql", scratch_.Path(), true); },
       "\"" + db_ + ";DROP DATABASE mysql\" holds \";\""},
      {"database name of the server's list that leads out of the backup root",
       [&] {
         Admin("CREATE DATABASE `../../sv_escape`");
         fs::create_directories(scratch_ / "root/deeper");
         return engine_.BackupDB("../../sv_escape", scratch_ / "root/deeper", true);
       },
       "\"../../sv_escape\" holds a dot"},
      {"restore target naming another database's object",
       [&] { return engine_.RestoreDB("sv_other.db", BackupFolder("t", "CREATE TABLE `t` (x INT)"), {"t.sql"}); },
       "\"sv_other.db\" holds a dot"},
      {"database name of the unattended backup with a backquote",
       [&] {
         engine_.SetDbName("sv`x");
         engine_.SetSavePath(scratch_.Path());
         return engine_.AutoBackupDB();
       },
       "\"sv`x\" holds a backquote"},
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
      // Table names the server lists.
      {"table of another database",
       [&] {
         Admin("CREATE TABLE " + db_ + ".`mysql.global_priv` (x INT)");
         return engine_.BackupDB(db_, scratch_.Path(), false);
       },
       "\"mysql.global_priv\" holds a dot"},
      {"table name that leads out of the backup folder",
       [&] {
         Admin("CREATE TABLE " + db_ + ".`../../sv_escape` (x INT)");
         return engine_.BackupDbToFile(db_, scratch_ / "shop.zip", scratch_.Path() + "/");
       },
       "\"../../sv_escape\" holds a dot"},
      {"table name that leads into a folder of the backup",
       [&] {
         Admin("CREATE TABLE " + db_ + ".`sub/x` (x INT)");
         return engine_.BackupDB(db_, scratch_.Path(), false);
       },
       "\"sub/x\" holds \"/\""},
      {"table name that ends the statement",
       [&] {
         Admin("CREATE TABLE " + db_ + ".`t; DROP DATABASE mysql` (x INT)");
         engine_.RepairDB(db_);
         return false;
       },
       "\"t; DROP DATABASE mysql\" holds \";\""},
      {"table name with a blank, which stands alone in the backup's statements",
       [&] {
         Admin("CREATE TABLE " + db_ + ".`a b` (x INT)");
         return engine_.BackupDB(db_, scratch_.Path(), false);
       },
       "\"a b\" holds a blank"},
      // Folders, as typed or set in the settings file.
      {"backup folder that closes the quoted text",
       [&] { return engine_.BackupDB(db_, scratch_ / "it's", false); },
       "\"" + scratch_ / "it's/" + "\" holds a quote"},
      {"restore folder with a backslash",
       [&] {
         fs::create_directories(scratch_ / "a\\b");
         return engine_.RestoreDB(db_, scratch_ / "a\\b", {"t.sql"});
       },
       "holds a backslash"},
      // File names and contents of a backup folder or an archive.
      {"table file name with a blank",
       [&] { return engine_.RestoreDB(db_, BackupFolder("a b", "CREATE TABLE `a b` (x INT)"), {"a b.sql"}); },
       "\"a b\" holds a blank"},
      {"definition file that is no table's definition",
       [&] { return engine_.RestoreDB(db_, BackupFolder("t", "DROP DATABASE mysql"), {"t.sql"}); },
       "t.sql does not define the table t"},
      {"definition file of another table",
       [&] { return engine_.RestoreDB(db_, BackupFolder("t", "CREATE TABLE `u` (x INT)"), {"t.sql"}); },
       "t.sql does not define the table t"},
      {"archive entry name that closes the quoted text",
       [&] {
         fs::create_directories(scratch_ / "packed");
         std::ofstream(scratch_ / "packed/it's.sql") << "CREATE TABLE `it's` (x INT);\n";
         std::ofstream(scratch_ / "packed/it's.txt") << "1\n";
         PackBackupFolder(scratch_ / "hostile.zip", scratch_ / "packed");
         return engine_.RestoreDbFromFile(db_, scratch_ / "hostile.zip", scratch_ / "work");
       },
       "\"it's\" holds a quote"},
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
    EXPECT_FALSE(fs::exists(scratch_ / ("sv_escape" + date)));
    EXPECT_FALSE(fs::exists(scratch_ / "sv_escape.sql"));
    for (const auto& name : Listed(scratch_.Path())) EXPECT_THAT(name, ::testing::Not(HasSubstr(".txt"))) << name;
    fs::remove_all(scratch_ / "backup");
  }
}

}  // namespace
}  // namespace sorvane::testing
