// The engine against the throwaway server: session, catalogue, console, scripts, repair and optimize.
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sql/DatabaseError.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Connect and Disconnect are each called twice, yet the monitor shows one CONNECT and one
// DISCONNECT, each followed by its result line: a Connect on an open connection and a Disconnect
// on a closed one log nothing. SHOW DATABASES is logged with its "\r\n".
TEST_F(EngineOnServer, ConnectListsDatabasesAndDisconnectIsReported) {
  ASSERT_TRUE(engine_.Connect());
  EXPECT_TRUE(engine_.Connect());
  EXPECT_THAT(engine_.GetDatabaseList(), Contains(db_));
  engine_.Disconnect();
  engine_.Disconnect();
  EXPECT_THAT(ui_.monitorLines, ElementsAre("CONNECT ", "Result: OK.", "SHOW DATABASES\r\n", "Result: OK.",
                                            "DISCONNECT ", "Result: OK."));
}

// A refused login only returns false: no message box is put up, and the monitor records the
// attempt and the server's connection error.
TEST_F(EngineOnServer, WrongPasswordGivesFalseSilently) {
  engine_.SetPassword("not the password");
  EXPECT_FALSE(engine_.Connect());
  EXPECT_THAT(ui_.messages, IsEmpty());
  EXPECT_THAT(ui_.monitorLines, ElementsAre("CONNECT ", "Result: Server connection error"));
}

// 300 characters are cut to 255. Setting the host the connection already uses leaves the monitor
// at its two connect lines. Setting a different host ends the log with DISCONNECT and its OK.
TEST_F(EngineOnServer, HostIsCutTo255AndAnotherHostClosesTheConnection) {
  engine_.SetHost(std::string(300, 'h'));
  EXPECT_EQ(engine_.GetHost(), std::string(255, 'h'));
  engine_.SetHost("127.0.0.1");
  ASSERT_TRUE(engine_.Connect());
  engine_.SetHost("127.0.0.1");
  EXPECT_EQ(ui_.monitorLines.size(), 2u);
  engine_.SetHost("localhost");
  EXPECT_EQ(ui_.monitorLines.back(), "Result: OK.");
  EXPECT_EQ(ui_.monitorLines[ui_.monitorLines.size() - 2], "DISCONNECT ");
}

// The tables are created as b, then a, and come back as a, b. An existing database without tables
// gives an empty list, while a database that does not exist throws.
TEST_F(EngineOnServer, TableListsAndTheirFailures) {
  Admin("CREATE TABLE " + db_ + ".b (x INT)");
  Admin("CREATE TABLE " + db_ + ".a (x INT)");
  EXPECT_THAT(engine_.GetTableList(db_), ElementsAre("a", "b"));
  Admin("CREATE DATABASE IF NOT EXISTS " + db_ + "_none");
  EXPECT_THAT(engine_.GetTableList(db_ + "_none"), IsEmpty());
  Admin("DROP DATABASE " + db_ + "_none");
  EXPECT_THROW(engine_.GetTableList("sv_no_such_database"), EDatabaseError);
}

TEST_F(EngineOnServer, RepairAndOptimizeSendTheirBatches) {
  Admin("CREATE TABLE " + db_ + ".orders (x INT) ENGINE=MyISAM");
  Admin("CREATE TABLE " + db_ + ".items (x INT) ENGINE=InnoDB");
  engine_.RepairDB(db_);
  engine_.OptimizeDB(db_);
  // The engine names the tables in the order SHOW TABLES gives them, so the expected lists are
  // built from that same order rather than assumed. Only the repair locks its tables WRITE and
  // unlocks them.
  const std::string tables = AdminRows("SHOW TABLES FROM " + db_)[0][0] == "items" ? "items,orders" : "orders,items";
  const std::string locks = tables == "items,orders" ? "items WRITE,orders WRITE" : "orders WRITE,items WRITE";
  EXPECT_THAT(Statements(),
              ElementsAre("CONNECT ", "SHOW TABLES FROM " + db_ + "\r\n", "BEGIN", "USE " + db_, "FLUSH TABLES",
                          "LOCK TABLES " + locks, "REPAIR TABLE " + tables, "UNLOCK TABLES", "COMMIT",
                          "SHOW TABLES FROM " + db_ + "\r\n", "BEGIN", "USE " + db_, "FLUSH TABLES",
                          "OPTIMIZE TABLE " + tables, "COMMIT"));
  // InnoDB answers both with notes, which are no failure.
  EXPECT_THAT(ui_.messages, IsEmpty());
}

// A table name holding a space makes the lock statement the server refuses, which is the last
// statement logged. The one message carries the server's syntax error without the exception's
// class name.
TEST_F(EngineOnServer, RefusedStatementInARepairShowsTheServersMessageAlone) {
  Admin("CREATE TABLE " + db_ + ".`order lines` (x INT) ENGINE=MyISAM");
  engine_.RepairDB(db_);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_THAT(ui_.messages[0].text, HasSubstr("You have an error in your SQL syntax"));
  EXPECT_THAT(ui_.messages[0].text, Not(HasSubstr("EDatabaseError")));
  EXPECT_EQ(Statements().back(), "LOCK TABLES \"order lines WRITE\"");
  // The connection stays usable.
  engine_.RunSql("SELECT 1");
}

// Without tables, the lock and the OPTIMIZE end in an empty list, and each is refused with a
// message. Index 5 is the lock after CONNECT, SHOW TABLES, BEGIN, USE and FLUSH TABLES. A database
// that does not exist throws instead of showing a message.
TEST_F(EngineOnServer, RepairOfADatabaseWithoutTablesShowsTheRefusedLock) {
  engine_.RepairDB(db_);
  engine_.OptimizeDB(db_);
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(Statements()[5], "LOCK TABLES ");
  EXPECT_EQ(Statements().back(), "OPTIMIZE TABLE ");
  EXPECT_THROW(engine_.RepairDB("sv_no_such_database"), EDatabaseError);
}

TEST_F(EngineOnServer, ConsoleStatementsAndQueries) {
  engine_.RunSql("CREATE TABLE " + db_ + ".t (x INT);\r\nINSERT INTO " + db_ + ".t VALUES (1),(2);");
  engine_.OpenQuery("SELECT x FROM " + db_ + ".t ORDER BY x");
  EXPECT_EQ(engine_.Query().RecordCount(), 2u);
  EXPECT_EQ(engine_.Query().Field(0).Name(), "x");
  // Of the three statements, the first runs, the second throws, and the third never runs. The
  // earlier insert stays, so the table ends as 1,2,3.
  EXPECT_THROW(engine_.RunSql("INSERT INTO " + db_ + ".t VALUES (3); INSERT INTO nowhere VALUES (1); INSERT INTO " +
                              db_ + ".t VALUES (4)"),
               EDatabaseError);
  EXPECT_EQ(AdminRows("SELECT GROUP_CONCAT(x ORDER BY x) FROM " + db_ + ".t")[0][0], "1,2,3");
}

class ScriptFiles : public EngineOnServer {
 protected:
  // The file is written in binary mode, so the script's bytes, and its size, are exactly those
  // given. The full path is returned.
  std::string Script(const std::string& name, const std::string& text) {
    std::ofstream(scratch_ / name, std::ios::binary) << text;
    return scratch_ / name;
  }
  // A script of exactly `size` bytes that inserts one row.
  std::string ScriptOfSize(const std::string& name, std::size_t size) {
    std::string text = "INSERT INTO " + db_ + ".t VALUES (1);\n-- ";
    text += std::string(size - text.size() - 1, 'x') + "\n";
    return Script(name, text);
  }
  int Rows() { return std::stoi(AdminRows("SELECT COUNT(*) FROM " + db_ + ".t")[0][0]); }

  TScratchFolder scratch_;
};

// A script of exactly 65536 bytes runs. One byte more is refused before any statement is sent, so
// the count stays at 1.
TEST_F(ScriptFiles, SizeLimitIs64KiB) {
  Admin("CREATE TABLE " + db_ + ".t (x INT)");
  EXPECT_TRUE(engine_.RunScriptFile(ScriptOfSize("exact.sql", 65536)));
  EXPECT_EQ(Rows(), 1);
  EXPECT_FALSE(engine_.RunScriptFile(ScriptOfSize("over.sql", 65537)));
  EXPECT_EQ(Rows(), 1);
  EXPECT_THAT(MessageTexts(), ElementsAre("error: The SQL script file should not larger than 64 KB"));
}

// A missing file returns false with a message naming its path. An empty one succeeds after only
// connecting.
TEST_F(ScriptFiles, MissingEmptyAndNulTerminatedScripts) {
  Admin("CREATE TABLE " + db_ + ".t (x INT)");
  const std::string missing = scratch_ / "missing.sql";
  EXPECT_FALSE(engine_.RunScriptFile(missing));
  EXPECT_THAT(MessageTexts(), ElementsAre("error: " + missing + " does not exist."));
  EXPECT_TRUE(engine_.RunScriptFile(Script("empty.sql", "")));
  // The batch runner connects; no statement follows.
  EXPECT_THAT(ui_.monitorLines, ElementsAre("CONNECT ", "Result: OK."));
  // The count of 1 shows the text is read only up to the NUL byte: the failing insert after it is
  // never sent.
  EXPECT_TRUE(engine_.RunScriptFile(Script(
      "ends-at-nul.sql", "INSERT INTO " + db_ + ".t VALUES (1);\n" + std::string(1, '\0') + "INSERT INTO nowhere;")))
      << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(Rows(), 1);
}

// The batch stops at the failing statement. The message joins the error class, the server's text
// and the script's path. The count of 1 shows the third insert did not run.
TEST_F(ScriptFiles, FailingMiddleStatementNamesTheScript) {
  Admin("CREATE TABLE " + db_ + ".t (x INT)");
  const std::string path = Script("middle.sql", "INSERT INTO " + db_ + ".t VALUES (1);\nINSERT INTO " + db_ +
                                                    ".nowhere VALUES (2);\nINSERT INTO " + db_ + ".t VALUES (3);\n");
  EXPECT_FALSE(engine_.RunScriptFile(path));
  EXPECT_THAT(MessageTexts(), ElementsAre("message: EDatabaseError--Table '" + db_ +
                                          ".nowhere' doesn't exist while running " + path));
  EXPECT_EQ(Rows(), 1);
}

}  // namespace
}  // namespace sorvane::testing
