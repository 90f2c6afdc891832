// Tests against the throwaway server on 127.0.0.1:3306: the components wired as the program
// wires them, a database of the test's own, and a second connection that witnesses.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sql/BusyCursor.h"
#include "sql/ClientLink.h"
#include "sql/DbBatch.h"
#include "sql/DbConnection.h"
#include "sql/DbMonitor.h"
#include "sql/DbQuery.h"
#include "sql/DbTransact.h"

namespace sorvane {

using TReports = std::vector<std::pair<std::string, std::string>>;

// A connection of its own, straight through the client link, so that it reports nothing.
class TAdminLink {
 public:
  TAdminLink();
  bool Up() const { return up_; }
  void Exec(const std::string& sql);
  std::vector<std::vector<std::string>> Rows(const std::string& sql);

 private:
  std::unique_ptr<TClientLink> link_;
  bool up_ = false;
};

class TBusyCounter : public TBusyIndicator {
 public:
  void BeginBusy() override { ++depth, ++begun; }
  void EndBusy() override { --depth; }
  int depth = 0;
  int begun = 0;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the setup statements on the witness, then connects the components and makes the
  // test's database the current one; the reports so far are dropped.
  void ConnectInDatabase(const std::vector<std::string>& setup);
  // The server's id of the tested connection; the reports of asking for it are dropped.
  std::string ConnectionId();
  // The statements the server received on a connection, from its general query log.
  std::vector<std::string> Received(const std::string& connectionId);

  TAdminLink admin_;
  std::string db_;
  TBusyCounter busy_;
  TReports reports_;
  TDbConnection database_;
  TDbTransact transact_;
  TDbQuery query_;
  TDbBatch batch_;
  TDbMonitor monitor_;
};

}  // namespace sorvane
