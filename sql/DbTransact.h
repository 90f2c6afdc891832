// The transaction component: owns the client connection, runs statements and batches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sql/ClientLink.h"
#include "sql/DatabaseError.h"

namespace sorvane {

class TDbConnection;

// How a statement opened for its rows ended.
struct TOpenOutcome {
  bool rowsReturned = false;  // a result with at least one column came back
  TDbResult result;
  std::string error;          // the client library's message, trimmed; empty after a success
  unsigned errorNumber = 0;   // and its number
};

class TDbTransact {
 public:
  // Client connections are made by MakeMariaDbLink unless another factory is set.
  TDbTransact();
  ~TDbTransact();
  TDbTransact(const TDbTransact&) = delete;
  TDbTransact& operator=(const TDbTransact&) = delete;

  void SetDatabase(TDbConnection* database);
  TDbConnection* Database() const { return database_; }
  // Where client connections come from; a test may play a server through its own.
  void SetClientFactory(TClientFactory factory);
  const TClientFactory& ClientFactory() const { return factory_; }

  bool AutoCommit() const { return autoCommit_; }
  void SetAutoCommit(bool autoCommit) { autoCommit_ = autoCommit; }
  // When false (the default) the component sends no transaction statement of its own.
  bool OwnTransactions() const { return ownTransactions_; }
  void SetOwnTransactions(bool ownTransactions) { ownTransactions_ = ownTransactions; }

  bool Connected() const { return connected_; }
  void SetConnected(bool connected);
  void Connect();
  void Disconnect();

  // Runs one statement; answers the row count of its result for SELECT, SHOW, DESCRIBE and
  // BACKUP, the server's affected-row count otherwise.
  std::int64_t ExecSql(const std::string& text);
  // Sends the text exactly as it stands, as one statement (no trimming, no folding of blanks, no
  // cutting at ";"), reports it to the monitor and answers its result set (empty when it gave none).
  // A refusal leaves as EDatabaseError after the report. Definitions whose bodies hold ";", line
  // breaks or comments reach the server this way byte for byte.
  TDbResult ExecExact(const std::string& text);
  // Runs each statement of a batch text in turn; the first failure stops the batch. Answers the
  // result of the last statement run, 0 when none ran.
  std::int64_t RunBatchText(const std::string& text);
  // Sends a statement of the program's own exactly as given and hands its rows to onRow one at a
  // time as they come off the connection, so that no more than one row is held; answers the
  // number of rows. A refusal, a reading broken off and a failure of onRow end it (the rows left
  // are dropped) and are raised after the statement's report.
  std::uint64_t ReadRows(const std::string& text, const std::function<void(const TRowView& row)>& onRow);
  // Runs a statement for its rows, reporting it under reportText (the text before trimming).
  TOpenOutcome OpenStatement(const std::string& reportText);
  // The transaction steps: they send nothing unless OwnTransactions is set.
  void Commit();
  void Rollback();

  // The result set that the last statement run by ExecSql returned (empty when none).
  const TDbResult& LastResult() const { return lastResult_; }
  // Sees each piece of a local file that a statement sends (LOAD DATA LOCAL), and may break the
  // sending off; see TLocalFileWatcher. Empty: none.
  TLocalFileWatcher LocalFileWatcher;
  // After each statement of a batch that succeeded, with that statement and its result set.
  std::function<void(const std::string& statement, const TDbResult& result)> OnAfterStatement;

  // The statement of a batch being run: its stretch in the batch text and its first line.
  std::size_t StmtStartPos() const { return stmtStartPos_; }
  std::size_t StmtLength() const { return stmtLength_; }
  std::size_t StmtStartLine() const { return stmtStartLine_; }

  // As the client library reported it at connect, e.g. 101119 for MariaDB 10.11.19.
  unsigned long ServerVersion() const { return serverVersion_; }

 private:
  struct TRun {
    bool ok = false;
    std::optional<TDbResult> result;
    std::uint64_t affectedRows = 0;
    unsigned warnings = 0;
    std::string error;
    unsigned errorNumber = 0;
  };

  void RequireConnected() const;
  TConnectSettings SettingsFromDatabase() const;
  // Connects the link with the settings of the connect; the failure to raise, if any.
  std::optional<EDatabaseError> ConnectLink(TClientLink& link) const;
  // Pings the link and, when it dropped, reconnects once with the settings of the connect.
  bool LinkUp();
  TRun Run(const std::string& text);
  // Sends a text and reports it under reportText; a failure is raised after the report.
  TRun RunReported(const std::string& reportText, const std::string& sentText);
  // The same for a text made ready by the statement preparation.
  TRun RunReported(const std::string& text);

  TDbConnection* database_ = nullptr;
  TClientFactory factory_;
  std::unique_ptr<TClientLink> link_;
  TConnectSettings settings_;
  bool connected_ = false;
  bool autoCommit_ = true;
  bool ownTransactions_ = false;
  TDbResult lastResult_;
  unsigned long serverVersion_ = 0;
  std::size_t stmtStartPos_ = 0;
  std::size_t stmtLength_ = 0;
  std::size_t stmtStartLine_ = 1;
};

}  // namespace sorvane
