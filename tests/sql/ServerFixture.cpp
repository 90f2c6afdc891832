// Tests against the throwaway server: components, a database of the test's own, a witness.
#include "tests/sql/ServerFixture.h"

#include <chrono>
#include <stdexcept>

#include "sql/MariaDbLink.h"
#include "tests/SandboxLogin.h"

namespace sorvane {

// up_ keeps whether the sandbox root login connected. SetUp asserts it before any test runs.
TAdminLink::TAdminLink() : link_(MakeMariaDbLink()) { up_ = link_->Connect(testing::SandboxRoot()); }

// A failing statement throws with the statement and the client error text. A statement that yields
// no result set gives an empty row list.
std::vector<std::vector<std::string>> TAdminLink::Rows(const std::string& sql) {
  if (!link_->Query(sql, std::string())) throw std::runtime_error(sql + ": " + link_->ErrorText());
  auto result = link_->StoreResult();
  return result ? result->rows : std::vector<std::vector<std::string>>();
}

// The rows are dropped, but a failure still throws as in Rows.
void TAdminLink::Exec(const std::string& sql) { Rows(sql); }

void ServerTest::SetUp() {
  ASSERT_TRUE(admin_.Up()) << "No MariaDB answers on 127.0.0.1:3306 for root without a password. Run the "
                              "server tests through the throwaway server: scripts/sandbox-server.sh run -- "
                              "ctest --test-dir BUILD -L server";
  // The stamp is computed once per process and the counter rises with each SetUp, so every test
  // gets its own database. For example, stamp 123456789 and the third test give
  // sorvane_sql_123456789_3.
  static int tests = 0;
  static const auto run = std::chrono::system_clock::now().time_since_epoch().count() % 1000000000;
  db_ = "sorvane_sql_" + std::to_string(run) + "_" + std::to_string(++tests);
  // The TABLE output is what lets Received read statements from mysql.general_log.
  admin_.Exec("SET GLOBAL log_output = 'FILE,TABLE'");
  admin_.Exec("CREATE DATABASE " + db_);
  // The counter sees every BeginBusy and EndBusy, so TearDown can check that each busy indicator
  // shown was ended.
  SetBusyIndicator(&busy_);
  database_.SetHost("127.0.0.1");
  database_.SetLogin("root");
  transact_.SetDatabase(&database_);
  query_.SetDatabase(&database_);
  query_.SetTransaction(&transact_);
  batch_.SetTransaction(&transact_);
  monitor_.SetTransaction(&transact_);
  monitor_.OnReport = [this](const std::string& sql, const std::string& result) { reports_.emplace_back(sql, result); };
}

// Disconnecting before the busy check lets any busy period opened by closing end first. The
// database is dropped only if the witness connection is up.
void ServerTest::TearDown() {
  database_.SetConnected(false);
  SetBusyIndicator(nullptr);
  EXPECT_EQ(busy_.depth, 0) << "every busy pointer shown is restored";
  if (admin_.Up()) admin_.Exec("DROP DATABASE IF EXISTS " + db_);
}

// Setup statements go through the witness and are never reported. The USE is reported but then
// dropped, although it still shows in the server log.
void ServerTest::ConnectInDatabase(const std::vector<std::string>& setup) {
  for (const std::string& statement : setup) admin_.Exec(statement);
  transact_.Connect();
  transact_.ExecSql("USE " + db_);
  reports_.clear();
}

// Cutting reports_ back to its earlier size hides this query from the test. It still appears in
// the server log, which is why the tests expect "SELECT CONNECTION_ID()" there. at() throws if no
// row came back.
std::string ServerTest::ConnectionId() {
  const std::size_t before = reports_.size();
  transact_.ExecSql("SELECT CONNECTION_ID()");
  reports_.resize(before);
  return transact_.LastResult().rows.at(0).at(0);
}

std::vector<std::string> ServerTest::Received(const std::string& connectionId) {
  std::vector<std::string> statements;
  for (auto& row : admin_.Rows("SELECT argument FROM mysql.general_log WHERE command_type = 'Query' AND thread_id = " +
                               connectionId)) {
    statements.push_back(row.at(0));
  }
  return statements;
}

}  // namespace sorvane
