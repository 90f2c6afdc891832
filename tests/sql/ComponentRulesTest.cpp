// Rules of the components that hold without a server: links, settings, failures, the monitor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sql/BusyCursor.h"
#include "sql/DatabaseError.h"
#include "sql/DbBatch.h"
#include "sql/DbConnection.h"
#include "sql/DbMonitor.h"
#include "sql/DbQuery.h"
#include "sql/DbTransact.h"

namespace sorvane {
namespace {

// Counts open busy states: each BeginBusy raises depth and each EndBusy lowers it, so a depth back
// at 0 shows that every begun busy state was ended, failures included.
class TBusyDepth : public TBusyIndicator {
 public:
  void BeginBusy() override { ++depth; }
  void EndBusy() override { --depth; }
  int depth = 0;
};

// Requires operation to throw a Failure of exactly this kind and message; returning normally fails
// the test, and any other exception type escapes to gtest.
void ExpectFailure(const std::function<void()>& operation, const std::string& kind, const std::string& message) {
  try {
    operation();
    ADD_FAILURE() << "no failure, expected: " << message;
  } catch (const Failure& e) {
    EXPECT_EQ(e.Kind(), kind);
    EXPECT_EQ(e.Message(), message);
  }
}

// Links are checked in order: a query first needs its database component, then its transaction
// component, while a transaction without a live connection refuses statements before it looks for
// its database.
TEST(Components, MissingLinksAndStatesFailWithTheirMessages) {
  TBusyDepth busy;
  SetBusyIndicator(&busy);
  TDbConnection database;
  TDbTransact transact;
  TDbQuery query;
  TDbBatch batch;
  query.SetSql("SELECT 1");
  ExpectFailure([&] { transact.ExecSql("SELECT 1"); }, "EDatabaseError", "Not connected yet");
  ExpectFailure([&] { transact.RunBatchText("SELECT 1"); }, "EDatabaseError", "Not connected yet");
  ExpectFailure([&] { transact.Connect(); }, "EDatabaseError", "Database component not defined");
  ExpectFailure([&] { query.Open(); }, "EDatabaseError", "Database component not defined");
  query.SetDatabase(&database);
  ExpectFailure([&] { query.Open(); }, "EDatabaseError", "Transaction component not defined");
  ExpectFailure([&] { batch.ExecSql(); }, "EDatabaseError", "Transaction component not defined");
  // No failure above may leave the busy indicator raised.
  EXPECT_EQ(busy.depth, 0);
  // The indicator is process-wide: unset it before the local one is destroyed so later tests do
  // not call into it.
  SetBusyIndicator(nullptr);
}

// SetPort takes any text; only connecting converts it, so empty text, letters, a number above the
// port range and an inner blank all fail there, quoting the text as given.
TEST(Components, PortThatIsNoNumberFailsAtConnect) {
  TDbConnection database;
  TDbTransact transact;
  transact.SetDatabase(&database);
  for (const char* port : {"abc", "", "70000", "33 06"}) {
    database.SetPort(port);
    ExpectFailure([&] { database.SetConnected(true); }, "EConvertError",
                  std::string("'") + port + "' is not a valid port number");
    // A failed conversion leaves both the connection and its transaction disconnected.
    EXPECT_FALSE(database.Connected());
    EXPECT_FALSE(transact.Connected());
  }
}

// Each setter cuts at 255 characters: 300 'h' come back as 255.
TEST(Components, SettingsKeepTheirFirst255Characters) {
  TDbConnection database;
  const std::string longText(300, 'h');
  database.SetHost(longText);
  database.SetPort(longText);
  database.SetDatabase(longText);
  database.SetLogin(longText);
  database.SetPassword(longText);
  for (const std::string* value :
       {&database.Host(), &database.Port(), &database.Database(), &database.Login(), &database.Password()}) {
    EXPECT_EQ(*value, std::string(255, 'h'));
  }
}

TEST(Components, QueryTextIsHeldAsLinesAndAssigningClosesTheQuery) {
  TDbQuery query("Catalogue");
  // The explicit length keeps the NUL and the bytes after it; SetSql drops everything from the NUL
  // on and splits at CR LF and bare LF alike.
  query.SetSql(std::string("SELECT a,\r\nb\nFROM t\0ignored", 24));
  EXPECT_EQ(query.Sql(), (std::vector<std::string>{"SELECT a,", "b", "FROM t"}));
  // A query just given its text is closed and at Eof, and a field lookup fails with the query's
  // own name in front.
  EXPECT_FALSE(query.Active());
  EXPECT_TRUE(query.Eof());
  ExpectFailure([&] { query.FieldByName("a"); }, "EDatabaseError", "Catalogue: Field 'a' not found");
}

class MonitorRegistry : public ::testing::Test {
 protected:
  // Each report is recorded as name|sql|result, so one list shows who heard what and in which
  // order.
  std::function<void(const std::string&, const std::string&)> Recorder(const std::string& name) {
    return [this, name](const std::string& sql, const std::string& result) { heard_.push_back(name + "|" + sql + "|" + result); };
  }
  std::vector<std::string> heard_;
};

TEST_F(MonitorRegistry, EveryRegisteredMonitorHearsEveryReportInOrder) {
  MonitorReport("SELECT 0", "", false);  // none registered: nothing happens
  TDbTransact one;
  TDbTransact two;
  TDbMonitor first;
  TDbMonitor second;
  // A monitor without OnReport stays registered but is skipped.
  TDbMonitor silent;  // registered without a handler
  second.SetTransaction(&two);
  first.SetTransaction(&one);
  silent.SetTransaction(&one);
  second.OnReport = Recorder("second");
  first.OnReport = Recorder("first");
  // Monitors hear in the order they were linked: second before first. With false the result is
  // "OK." whatever text was given; with true the given text passes as is, empty too.
  MonitorReport("SELECT 1", "stale error text", false);
  MonitorReport("USE x", "", true);
  MonitorReport("SELEC", "syntax", true);
  EXPECT_EQ(heard_, (std::vector<std::string>{"second|SELECT 1|OK.", "first|SELECT 1|OK.", "second|USE x|",
                                              "first|USE x|", "second|SELEC|syntax", "first|SELEC|syntax"}));
}

TEST_F(MonitorRegistry, FailingHandlerIsSwallowedAndTheNextMonitorServed) {
  TDbTransact transact;
  TDbMonitor failing;
  TDbMonitor after;
  failing.SetTransaction(&transact);
  after.SetTransaction(&transact);
  // The throw is swallowed by MonitorReport, and the monitor linked after still hears the report.
  failing.OnReport = [](const std::string&, const std::string&) { throw std::runtime_error("pane gone"); };
  after.OnReport = Recorder("after");
  EXPECT_NO_THROW(MonitorReport("SELECT 1", "", false));
  EXPECT_EQ(heard_, std::vector<std::string>{"after|SELECT 1|OK."});
}

// Three ways out of the registry: linking to nullptr, being destroyed, and losing the transaction,
// which also clears the monitor's Transaction pointer; only orphaned is still linked for A, and
// nobody for B.
TEST_F(MonitorRegistry, UnlinkingDestroyingOrLosingTheTransactionUnregisters) {
  auto transact = std::make_unique<TDbTransact>();
  TDbMonitor unlinked;
  TDbMonitor orphaned;
  unlinked.OnReport = Recorder("unlinked");
  orphaned.OnReport = Recorder("orphaned");
  unlinked.SetTransaction(transact.get());
  orphaned.SetTransaction(transact.get());
  {
    TDbMonitor destroyed;
    destroyed.SetTransaction(transact.get());
    destroyed.OnReport = Recorder("destroyed");
  }
  unlinked.SetTransaction(nullptr);
  MonitorReport("A", "", false);
  transact.reset();
  EXPECT_EQ(orphaned.Transaction(), nullptr);
  MonitorReport("B", "", false);
  EXPECT_EQ(heard_, std::vector<std::string>{"orphaned|A|OK."});
}

}  // namespace
}  // namespace sorvane
