// Opening queries against the real server: the text sent, the details fetched, fields and rows.
#include "sql/DatabaseError.h"
#include "tests/sql/ServerFixture.h"

namespace sorvane {
namespace {

// Every test gets a table t keyed on Name with two rows, the second with a NULL Note.
// ConnectInDatabase drops the reports of the setup, so reports_ holds only what the test itself
// causes.
class QueryTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ConnectInDatabase({"CREATE TABLE " + db_ + ".t (Name VARCHAR(20), Note VARCHAR(20), PRIMARY KEY (Name))",
                       "INSERT INTO " + db_ + ".t VALUES ('a', 'first'), ('b', NULL)"});
  }

  // Setting the SQL and then activating the query is what sends it. The reports and server log
  // entries the tests check appear only after SetActive(true).
  void OpenQuery(const std::string& text) {
    query_.SetSql(text);
    query_.SetActive(true);
  }

  // Walks every row from First until Eof and reads the field as text, so the query is left at Eof.
  // A NULL reads as "", as the Note of row b shows.
  std::vector<std::string> Column(const std::string& name) {
    std::vector<std::string> values;
    for (query_.First(); !query_.Eof(); query_.Next()) values.push_back(query_.FieldByName(name).AsString());
    return values;
  }
};

// A SELECT fetches the table details first, SHOW COLUMNS and then SHOW INDEX for the table after
// FROM, and only then sends its own text with CRLF appended. Field names are found regardless of
// case, so "NAME" finds Name.
TEST_F(QueryTest, SelectFetchesTheTableDetailsFirst) {
  OpenQuery("SELECT * FROM t ORDER BY name");
  EXPECT_EQ(reports_, (TReports{{"SHOW COLUMNS FROM t", "OK."}, {"SHOW INDEX FROM t", "OK."},
                                {"SELECT * FROM t ORDER BY name\r\n", "OK."}}));
  ASSERT_EQ(query_.FieldCount(), 2u);
  EXPECT_EQ(query_.Field(1).Name(), "Note");
  EXPECT_EQ(query_.RecordCount(), 2u);
  EXPECT_EQ(Column("NAME"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Column("note"), (std::vector<std::string>{"first", ""}));
}

// The server log shows the sent text with the CRLF collapsed to a blank, while the monitor gets
// the rebuilt text with its CRLFs. ":x" outside quotes becomes NULL and "%%" becomes "%", so 10%3
// gives 1. The quoted '%%:y' is left as written.
TEST_F(QueryTest, ReferencesAreReplacedOutsideQuotesOnly) {
  const std::string id = ConnectionId();
  OpenQuery("SELECT   :x AS p, '%%:y' AS q, 10%%3 AS r\r\nFROM t WHERE Name LIKE 'a%'");
  EXPECT_EQ(Received(id).back(), "SELECT NULL AS p, '%%:y' AS q, 10%3 AS r FROM t WHERE Name LIKE 'a%'");
  EXPECT_EQ(reports_.back().first, "SELECT NULL AS p, '%%:y' AS q, 10%3 AS r\r\nFROM t WHERE Name LIKE 'a%'\r\n");
  EXPECT_EQ(query_.FieldByName("p").AsString(), "");
  EXPECT_EQ(query_.FieldByName("q").AsString(), "%%:y");
  EXPECT_EQ(query_.FieldByName("r").AsString(), "1");
}

// A statement without a result set still leaves the query active, with no fields, no records and
// Eof true. Its report carries "" instead of "OK.". The log shows USE only once after the
// connection id query, so it is not sent twice. The INSERT really runs, making three rows.
TEST_F(QueryTest, StatementWithoutResultRunsOnceAndLeavesAnEmptyOpenQuery) {
  const std::string id = ConnectionId();
  OpenQuery("USE " + db_);
  EXPECT_TRUE(query_.Active());
  EXPECT_EQ(query_.FieldCount(), 0u);
  EXPECT_EQ(query_.RecordCount(), 0u);
  EXPECT_TRUE(query_.Eof());
  EXPECT_EQ(reports_, (TReports{{"USE " + db_ + "\r\n", ""}}));
  EXPECT_EQ(Received(id), (std::vector<std::string>{"USE " + db_, "SELECT CONNECTION_ID()", "USE " + db_}));
  OpenQuery("INSERT INTO t VALUES ('c', 'third')");
  EXPECT_EQ(admin_.Rows("SELECT COUNT(*) FROM " + db_ + ".t").at(0).at(0), "3");
}

// Catalogue statements fetch no table details, so only one report appears. The SHOW TABLES result
// is read after its database has been dropped: the query still answers, with no rows. Its column
// is still found by its upper-case name.
TEST_F(QueryTest, CatalogueQueriesFindTheirColumnsWithoutRegardToCase) {
  OpenQuery("SHOW DATABASES");
  EXPECT_EQ(reports_, (TReports{{"SHOW DATABASES\r\n", "OK."}}));
  const std::vector<std::string> databases = Column("database");
  EXPECT_NE(std::find(databases.begin(), databases.end(), db_), databases.end());

  admin_.Exec("CREATE DATABASE " + db_ + "_empty");
  OpenQuery("SHOW TABLES FROM " + db_ + "_empty");
  admin_.Exec("DROP DATABASE " + db_ + "_empty");
  query_.First();
  EXPECT_TRUE(query_.Eof());
  EXPECT_EQ(query_.RecordCount(), 0u);
  EXPECT_EQ(query_.FieldByName("TABLES_IN_" + db_ + "_EMPTY").AsString(), "");
}

// The query's own component name leads the message for a missing field. Setting whitespace-only
// SQL closes the open query, and Open then refuses with "Empty Query". The inner catch checks the
// message and rethrows so that EXPECT_THROW still sees the exception.
TEST_F(QueryTest, FailuresOfOpening) {
  OpenQuery("SHOW TABLES");
  try {
    query_.FieldByName("x");
    ADD_FAILURE() << "found a field x";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "DbQuery1: Field 'x' not found");
  }
  query_.SetSql(" \r\n\t");
  EXPECT_FALSE(query_.Active());
  EXPECT_THROW(
      try { query_.Open(); } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Empty Query");
        throw;
      },
      EDatabaseError);

  // A failed open leaves the query inactive. Only two reports appear: SHOW INDEX is not sent after
  // SHOW COLUMNS fails. The failing SELECT is reported with the server's error text as its result.
  reports_.clear();
  try {
    OpenQuery("SELECT * FROM nosuch");
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Table '" + db_ + ".nosuch' doesn't exist");
  }
  EXPECT_FALSE(query_.Active());
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].first, "SHOW COLUMNS FROM nosuch");
  EXPECT_EQ(reports_[1], (std::pair<std::string, std::string>{"SELECT * FROM nosuch\r\n",
                                                               "Table '" + db_ + ".nosuch' doesn't exist"}));
}

// The word after FROM, JSON_TABLE, is taken as a table, and its SHOW COLUMNS fails. That failure
// is reported but does not stop the SELECT, and no SHOW INDEX follows it.
TEST_F(QueryTest, TableDetailsThatCannotBeFetchedDoNotStopTheSelect) {
  const std::string text = "SELECT * FROM JSON_TABLE('[1,2]', '$[*]' COLUMNS (n INT PATH '$')) AS j";
  OpenQuery(text);
  EXPECT_EQ(Column("n"), (std::vector<std::string>{"1", "2"}));
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0], (std::pair<std::string, std::string>{"SHOW COLUMNS FROM JSON_TABLE",
                                                               "Table '" + db_ + ".JSON_TABLE' doesn't exist"}));
  EXPECT_EQ(reports_[1], (std::pair<std::string, std::string>{text + "\r\n", "OK."}));
}

// An open on a disconnected database connects first, reported as "CONNECT " with a trailing blank.
// Opening an already open query sends nothing. Disconnecting the database closes the query.
TEST_F(QueryTest, OpeningConnectsFirstAndDisconnectingClosesTheQuery) {
  database_.SetConnected(false);
  reports_.clear();
  OpenQuery("SELECT 1 AS one");
  EXPECT_EQ(reports_, (TReports{{"CONNECT ", "OK."}, {"SELECT 1 AS one\r\n", "OK."}}));
  EXPECT_TRUE(query_.Active());
  query_.Open();  // open already: nothing is sent
  EXPECT_EQ(reports_.size(), 2u);
  database_.SetConnected(false);
  EXPECT_FALSE(query_.Active());
}

}  // namespace
}  // namespace sorvane
