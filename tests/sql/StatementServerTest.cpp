// Statements and batches against the real server: what it receives, counts, reports, failures.
#include <filesystem>
#include <fstream>

#include "sql/DatabaseError.h"
#include "tests/sql/ServerFixture.h"

namespace sorvane {
namespace {

// Table t gets rows a = 1, 2, 3 with b 'x', NULL and 'z'. The tests below add rows at a = 4, 5,
// 10, 20 and 30 or above, and count only those.
class StatementTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ConnectInDatabase({"CREATE TABLE " + db_ + ".t (a INT, b VARCHAR(20))",
                       "INSERT INTO " + db_ + ".t VALUES (1, 'x'), (2, NULL), (3, 'z')"});
  }
};

// The returned count is the three rows of t. Whitespace outside strings is trimmed and collapsed,
// but a tab inside double quotes is kept. The monitor still reports the text exactly as given.
TEST_F(StatementTest, ServerReceivesTheTrimmedCollapsedTextAndTheMonitorTheOriginal) {
  const std::string id = ConnectionId();
  const std::string text = " \r\n select 'a  b',\t\"c \t d\"   from \r\n  t  \r\n";
  EXPECT_EQ(transact_.ExecSql(text), 3);
  EXPECT_EQ(Received(id).back(), "select 'a  b', \"c \t d\" from t");
  EXPECT_EQ(reports_, (TReports{{text, "OK."}}));
}

// A definition whose body holds ";", comments, line breaks and runs of blanks reaches the server
// byte for byte, and the monitor shows it; a refusal is reported and raised the same way.
TEST_F(StatementTest, ExactStatementReachesTheServerByteForByte) {
  // ExecExact returns the result: a definition has no columns, and a SELECT has its rows. The
  // blanks around the SELECT reach both the server and the report unchanged.
  const std::string id = ConnectionId();
  const std::string text = "CREATE PROCEDURE p()\nBEGIN\n  -- one; two\n  SELECT 'a  b' ,  `t`.`a`   FROM t; # x\n"
                           "  /* c; */ SELECT 1;\nEND";
  EXPECT_TRUE(transact_.ExecExact(text).columns.empty());
  EXPECT_EQ(Received(id).back(), text);
  EXPECT_EQ(transact_.ExecExact(" SELECT a FROM t ORDER BY a ").rows,
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"3"}}));
  EXPECT_EQ(reports_, (TReports{{text, "OK."}, {" SELECT a FROM t ORDER BY a ", "OK."}}));
  EXPECT_THROW(transact_.ExecExact("SELEC 1"), EDatabaseError);
  EXPECT_EQ(reports_.back().first, "SELEC 1");
  EXPECT_NE(reports_.back().second, "OK.");
}

// Statements that give rows count those rows: DESCRIBE t lists two columns, so it gives 2. Other
// statements count changed rows. Order matters: the DELETE removes the rows 4 and 5 inserted two
// cases earlier.
TEST_F(StatementTest, CountIsRowsForResultWordsAndAffectedRowsOtherwise) {
  const struct {
    std::string statement;
    std::int64_t count;
  } cases[] = {
      {"SELECT * FROM t", 3},
      {"show tables", 1},
      {"DESCRIBE t", 2},
      {"INSERT INTO t VALUES (4, 'w'), (5, 'v')", 2},
      {"UPDATE t SET b = 'y' WHERE a <= 2", 2},
      {"UPDATE t SET b = b", 0},  // changed rows, not found rows
      {"DELETE FROM t WHERE a > 3", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(transact_.ExecSql(c.statement), c.count) << c.statement;
}

// Each statement replaces LastResult; a NULL b reads as "". DO yields no columns, so the rows of
// the SELECT before it are gone.
TEST_F(StatementTest, LastResultHoldsTheRowsOfTheLastStatement) {
  transact_.ExecSql("SELECT a, b FROM t ORDER BY a");
  EXPECT_EQ(transact_.LastResult().columns, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(transact_.LastResult().rows, (std::vector<std::vector<std::string>>{{"1", "x"}, {"2", ""}, {"3", "z"}}));
  transact_.ExecSql("DO 1");
  EXPECT_TRUE(transact_.LastResult().columns.empty());
}

// The report carries the same text as the thrown message. The connection stays up, so the next
// statement runs on it.
TEST_F(StatementTest, ServerErrorIsRaisedAndReportedAndTheConnectionStaysUp) {
  try {
    transact_.ExecSql("SELEC 1");
    FAIL() << "the statement ran";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message().rfind("You have an error in your SQL syntax", 0), 0u) << e.Message();
    EXPECT_EQ(reports_, (TReports{{"SELEC 1", e.Message()}}));
  }
  EXPECT_TRUE(transact_.Connected());
  EXPECT_EQ(transact_.ExecSql("SELECT 1"), 1);
  EXPECT_EQ(reports_.back(), (std::pair<std::string, std::string>{"SELECT 1", "OK."}));
}

// The third statement is never sent, as the server log shows. The first insert stays in the table:
// one row at a >= 10. Only two reports appear, the second with the error text.
TEST_F(StatementTest, FailingMiddleStatementStopsTheBatch) {
  const std::string id = ConnectionId();
  batch_.SetSqlText("INSERT INTO t VALUES (10, 'a');\nINSERT INTO nosuch VALUES (1);\nINSERT INTO t VALUES (11, 'b');\n");
  try {
    batch_.ExecSql();
    FAIL() << "the batch ran through";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Table '" + db_ + ".nosuch' doesn't exist");
  }
  EXPECT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].second, "Table '" + db_ + ".nosuch' doesn't exist");
  EXPECT_EQ(Received(id), (std::vector<std::string>{"USE " + db_, "SELECT CONNECTION_ID()", "INSERT INTO t VALUES (10, 'a')",
                                                    "INSERT INTO nosuch VALUES (1)"}));
  EXPECT_EQ(admin_.Rows("SELECT COUNT(*) FROM " + db_ + ".t WHERE a >= 10").at(0).at(0), "1");
}

// Reports show statements as the scanner cut them, with "\r " joins, the blank before ";" and the
// trailing "\r " of the last line. The server gets them trimmed and collapsed. RowsAffected is 1
// because the last statement, SELECT 2, gives one row.
TEST_F(StatementTest, BatchStatementsAreReportedAsCutAndSentCollapsed) {
  const std::string id = ConnectionId();
  batch_.Sql().clear();
  batch_.Sql() = {"SELECT a,", "  b", "FROM t;", "USE " + db_ + " ;", "SELECT 2"};
  batch_.ExecSql();
  EXPECT_EQ(batch_.RowsAffected(), 1);
  EXPECT_EQ(reports_, (TReports{{"SELECT a,\r b\r FROM t", "OK."}, {"USE " + db_ + " ", "OK."}, {"SELECT 2\r ", "OK."}}));
  const std::vector<std::string> sent = Received(id);
  EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
            (std::vector<std::string>{"SELECT a, b FROM t", "USE " + db_, "SELECT 2"}));
}

// The second monitor throws on every report. Both inserts still run, and the fixture's monitor
// still records both reports.
TEST_F(StatementTest, FailingMonitorHandlerDoesNotStopTheBatch) {
  TDbMonitor failing;
  failing.SetTransaction(&transact_);
  failing.OnReport = [](const std::string&, const std::string&) { throw std::runtime_error("pane gone"); };
  batch_.SetSqlText("INSERT INTO t VALUES (20, 'a');INSERT INTO t VALUES (21, 'b');");
  batch_.ExecSql();
  EXPECT_EQ(admin_.Rows("SELECT COUNT(*) FROM " + db_ + ".t WHERE a >= 20").at(0).at(0), "2");
  EXPECT_EQ(reports_.size(), 2u);
}

// REPAIR on a missing table does not fail. It returns rows whose third column reads "Error", and
// the handler sees them. DO gives the handler empty rows.
TEST_F(StatementTest, AfterStatementSeesTheRowsOfEachStatement) {
  std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> seen;
  transact_.OnAfterStatement = [&](const std::string& statement, const TDbResult& result) {
    seen.emplace_back(statement, result.rows);
  };
  batch_.SetSqlText("REPAIR TABLE " + db_ + ".nosuch;\r\nDO 1;");
  batch_.ExecSql();
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_FALSE(seen[0].second.empty());
  EXPECT_EQ(seen[0].second[0].at(2), "Error");
  EXPECT_TRUE(seen[1].second.empty());
}

TEST_F(StatementTest, BatchConnectsFirstAndPositionsTrackTheStatement) {
  database_.SetConnected(false);
  reports_.clear();
  batch_.SetSqlText("BEGIN;\r\nUSE " + db_ + ";\r\nCOMMIT;\r\n");
  batch_.ExecSql();
  EXPECT_EQ(reports_, (TReports{{"CONNECT ", "OK."}, {"BEGIN", "OK."}, {"USE " + db_, "OK."}, {"COMMIT", "OK."}}));
  EXPECT_EQ(transact_.StmtStartLine(), 3u);
  EXPECT_EQ(transact_.StmtLength(), 2u);
}

// The load counts its two inserted lines as 2. The file is removed before the rows are checked
// through the witness.
TEST_F(StatementTest, LocalFileNamedByTheStatementIsLoaded) {
  const auto file = std::filesystem::temp_directory_path() / ("sorvane-load-" + db_ + ".txt");
  std::ofstream(file, std::ios::binary) << "7\tseven\n8\teight\n";
  // Named in SQL with "/" between folders: a "\" in a quoted text is an escape.
  EXPECT_EQ(transact_.ExecSql("LOAD DATA LOCAL INFILE '" + file.generic_string() + "' INTO TABLE t"), 2);
  std::filesystem::remove(file);
  EXPECT_EQ(admin_.Rows("SELECT b FROM " + db_ + ".t WHERE a = 8").at(0).at(0), "eight");
}

TEST_F(StatementTest, LocalFileWatcherSeesEveryPieceAndMayBreakTheSendingOff) {
  const auto file = std::filesystem::temp_directory_path() / ("sorvane-watched-" + db_ + ".txt");
  std::string rows;
  for (int a = 100; a < 30000; ++a) rows += std::to_string(a) + "\tvalue\n";
  std::ofstream(file, std::ios::binary) << rows;
  const std::string load = "LOAD DATA LOCAL INFILE '" + file.generic_string() + "' INTO TABLE t";
  std::string seen;
  transact_.LocalFileWatcher = [&seen](const char* data, std::size_t size) {
    seen.append(data, size);
    return true;
  };
  transact_.ExecSql(load);
  EXPECT_EQ(seen, rows);
  // Broken off at the first piece: the statement fails, and the connection goes on.
  transact_.LocalFileWatcher = [](const char*, std::size_t) { return false; };
  try {
    transact_.ExecSql(load);
    ADD_FAILURE() << "the load went through";
  } catch (const EDatabaseError& failure) {
    EXPECT_NE(std::string(failure.what()).find("The sending of the local file was stopped"), std::string::npos)
        << failure.what();
  }
  // The watcher is cleared before the last SELECT, so that statement runs without it.
  transact_.LocalFileWatcher = nullptr;
  std::filesystem::remove(file);
  EXPECT_EQ(transact_.ExecSql("SELECT 1"), 1);
}

// With own transactions on, the first insert is followed by a COMMIT. After auto-commit is turned
// off, a BEGIN goes before the next insert. Disconnecting rolls that insert back, so only row 30
// remains.
TEST_F(StatementTest, OwnTransactionsSendTheirStatements) {
  transact_.SetOwnTransactions(true);
  transact_.ExecSql("INSERT INTO t VALUES (30, 'a')");
  transact_.SetAutoCommit(false);
  transact_.ExecSql("INSERT INTO t VALUES (31, 'b')");
  transact_.Disconnect();
  EXPECT_EQ(reports_, (TReports{{"INSERT INTO t VALUES (30, 'a')", "OK."}, {"COMMIT", "OK."}, {"BEGIN", "OK."},
                                {"INSERT INTO t VALUES (31, 'b')", "OK."}, {"ROLLBACK", "OK."}, {"DISCONNECT ", "OK."}}));
  EXPECT_EQ(admin_.Rows("SELECT COUNT(*) FROM " + db_ + ".t WHERE a >= 30").at(0).at(0), "1");
}

}  // namespace
}  // namespace sorvane
