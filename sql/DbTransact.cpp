// The transaction component: owns the client connection, runs statements and batches.
#include "sql/DbTransact.h"

#include <charconv>

#include "sql/BusyCursor.h"
#include "sql/DatabaseError.h"
#include "sql/DbConnection.h"
#include "sql/DbMonitor.h"
#include "sql/LocalFileStatement.h"
#include "sql/MariaDbLink.h"
#include "sql/SqlScanner.h"
#include "sql/StatementText.h"
#include "sql/TlsMode.h"

namespace sorvane {

namespace {

// The port setting as a number; 0 stands for MySQL's own port.
unsigned PortNumber(const std::string& text) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // "3307" gives 3307; an empty text, trailing characters as in "33a", a minus sign or a value
  // past 65535 each fail with EConvertError, and "0" becomes 3306 below.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || port > 65535) {
    throw Failure("EConvertError", "'" + text + "' is not a valid port number");
  }
  return port == 0 ? 3306 : port;
}

// The names and addresses by which a computer reaches itself.
bool IsThisComputer(const std::string& host) {
  return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1";
}

bool AnswersWithRowCount(const std::string& firstWord) {
  return firstWord == "SELECT" || firstWord == "SHOW" || firstWord == "DESCRIBE" || firstWord == "BACKUP";
}

}  // namespace

TDbTransact::TDbTransact() : factory_(MakeMariaDbLink) {}

// Disconnect runs before ForgetTransaction, so the linked monitors still hear the DISCONNECT
// report before they are unlinked.
TDbTransact::~TDbTransact() {
  Disconnect();
  SetDatabase(nullptr);
  ForgetTransaction(this);
}

void TDbTransact::SetDatabase(TDbConnection* database) {
  if (database == database_) return;
  // The open link was made with the old connection's settings, so it is closed before the switch;
  // the list entry is what lets the connection's Connect and Disconnect reach this component.
  Disconnect();
  if (database_) std::erase(database_->transactions_, this);
  database_ = database;
  if (database_) database_->transactions_.push_back(this);
}

void TDbTransact::SetClientFactory(TClientFactory factory) { factory_ = std::move(factory); }

void TDbTransact::SetConnected(bool connected) { connected ? Connect() : Disconnect(); }

TConnectSettings TDbTransact::SettingsFromDatabase() const {
  TConnectSettings settings;
  settings.host = database_->Host().empty() ? "localhost" : database_->Host();
  settings.user = database_->Login();
  settings.password = database_->Password();
  settings.database = database_->Database();
  settings.port = PortNumber(database_->Port());
  // An empty mode takes the default; a name that matches no mode fails the connect before any link
  // is made.
  const auto tlsMode = database_->TlsMode().empty() ? kDefaultTlsMode : TlsModeNamed(database_->TlsMode());
  if (!tlsMode)
    throw EDatabaseError("The TLS mode \"" + database_->TlsMode() + "\" is none of " + kTlsModeNames + ".");
  settings.tlsMode = *tlsMode;
  settings.tlsCaFile = database_->TlsCaFile();
  // An explicit setting wins; otherwise compression is on only for a host that IsThisComputer
  // rejects, so an empty host, read as localhost, connects uncompressed.
  settings.compress = database_->Compression().value_or(!IsThisComputer(settings.host));
  return settings;
}

void TDbTransact::Connect() {
  if (connected_) return;
  TBusyScope busy;
  if (!database_) throw EDatabaseError("Database component not defined");
  if (!database_->Connected()) {
    // Connecting the connection connects its transaction components, this one among them.
    database_->Connect();
    if (!database_->Connected()) throw EDatabaseError("Server connection error");
    // The connection's loop has just connected this component too, since SetDatabase put it on the
    // list.
    if (connected_) return;
  }
  // Read once here; LinkUp reconnects with these same settings, so changes to the connection take
  // effect only at the next Connect.
  settings_ = SettingsFromDatabase();
  std::unique_ptr<TClientLink> link = factory_();
  const std::string statement = "CONNECT " + settings_.database;
  // The refusal is reported before it is thrown; the failed link is destroyed with the local
  // pointer and never becomes link_.
  if (auto refusal = ConnectLink(*link)) {
    MonitorReport(statement, "Server connection error", true);
    throw *refusal;
  }
  MonitorReport(statement, std::string(), false);
  link_ = std::move(link);
  serverVersion_ = link_->ServerVersion();
  connected_ = true;
  if (ownTransactions_) RunReported("BEGIN");
}

void TDbTransact::Disconnect() {
  if (!connected_) return;
  TBusyScope busy;
  try {
    Rollback();
  } catch (const EDatabaseError&) {
    // The server rolls back by itself when the connection closes.
  }
  link_.reset();
  MonitorReport("DISCONNECT " + settings_.database, std::string(), false);
  connected_ = false;
}

std::optional<EDatabaseError> TDbTransact::ConnectLink(TClientLink& link) const {
  link.WatchLocalFiles(&LocalFileWatcher);
  if (!link.Connect(settings_))
    return EDatabaseError(ConnectFailureText(settings_.tlsMode, settings_.host, settings_.tlsCaFile,
                                             link.ErrorNumber(), ClientMessage(link.ErrorText())),
                          link.ErrorNumber());
  // Without a certificate to check, the client library goes on in the clear with a server that
  // offers no TLS; a mode that insists on TLS ends such a connection before any statement.
  const bool mustEncrypt = settings_.tlsMode == TTlsMode::Required || settings_.tlsMode == TTlsMode::Verify;
  // A link that connected in the clear is refused when the mode demands TLS; Connect then drops
  // it, and LinkUp answers false.
  if (mustEncrypt && !link.Encrypted()) return EDatabaseError(UnencryptedRefusal(settings_.tlsMode, settings_.host));
  return std::nullopt;
}

void TDbTransact::RequireConnected() const {
  if (!connected_) throw EDatabaseError("Not connected yet");
}

bool TDbTransact::LinkUp() {
  // A failed ping gets one fresh link from the factory; if that connect fails too, link_ holds the
  // unconnected link and Run reads its error text from it.
  if (link_->Ping()) return true;
  // A dropped link is made again once, unreported; the component stays connected either way.
  link_ = factory_();
  if (ConnectLink(*link_)) return false;
  serverVersion_ = link_->ServerVersion();
  return true;
}

TDbTransact::TRun TDbTransact::Run(const std::string& text) {
  TRun run;
  // The local file named in the text, if any, goes with the query so the link can send it; Query
  // is not tried when the link cannot be brought up.
  run.ok = LinkUp() && link_->Query(text, LocalFileNamedIn(text));
  if (run.ok) {
    run.result = link_->StoreResult();
    // No result set still counts as success when the link shows no error, as after an UPDATE; a
    // missing result with a nonzero error number is a failure.
    run.ok = run.result.has_value() || link_->ErrorNumber() == 0;
  }
  if (run.ok) {
    run.affectedRows = link_->AffectedRows();
    run.warnings = link_->WarningCount();
  } else {
    run.error = ClientMessage(link_->ErrorText());
    run.errorNumber = link_->ErrorNumber();
  }
  return run;
}

TDbTransact::TRun TDbTransact::RunReported(const std::string& text) {
  return RunReported(text, PrepareStatementText(text));
}

TDbTransact::TRun TDbTransact::RunReported(const std::string& reportText, const std::string& sentText) {
  TRun run = Run(sentText);
  MonitorReport(reportText, run.error, !run.ok);
  if (!run.ok) throw EDatabaseError(run.error, run.errorNumber);
  return run;
}

std::int64_t TDbTransact::ExecSql(const std::string& text) {
  RequireConnected();
  TBusyScope busy;
  lastResult_ = TDbResult();
  // lastResult_ was cleared first, so a refused statement leaves it empty rather than holding an
  // earlier statement's rows.
  TRun run = RunReported(text);
  // A SELECT returning 3 rows answers 3, an UPDATE that changed 5 rows answers 5; a SELECT with no
  // result set falls back to the affected-row count.
  const std::int64_t count = AnswersWithRowCount(FirstWordUpper(text)) && run.result
                                 ? static_cast<std::int64_t>(run.result->rows.size())
                                 : static_cast<std::int64_t>(run.affectedRows);
  if (run.result) lastResult_ = std::move(*run.result);
  if (autoCommit_) Commit();
  return count;
}

TDbResult TDbTransact::ExecExact(const std::string& text) {
  RequireConnected();
  TBusyScope busy;
  TRun run = RunReported(text, text);
  if (autoCommit_) Commit();
  TDbResult result = run.result ? std::move(*run.result) : TDbResult();
  result.warnings = run.warnings;
  return result;
}

std::int64_t TDbTransact::RunBatchText(const std::string& text) {
  TSqlScanner scanner(text);
  // These fields follow each extracted statement, so after a failing ExecSql they still point at
  // the statement that failed.
  stmtStartPos_ = 0;
  stmtLength_ = 0;
  stmtStartLine_ = 1;
  std::int64_t result = 0;
  for (;;) {
    const std::string statement = scanner.ExtractStatement();
    stmtStartPos_ = scanner.StmtStartPos();
    stmtLength_ = scanner.StmtLength();
    stmtStartLine_ = scanner.StmtStartLine();
    // An empty extraction ends the batch; for "INSERT ...; SELECT ..." whose SELECT gives 4 rows,
    // the answer is 4.
    if (statement.empty()) break;
    result = ExecSql(statement);
    if (OnAfterStatement) OnAfterStatement(statement, lastResult_);
  }
  return result;
}

std::uint64_t TDbTransact::ReadRows(const std::string& text,
                                    const std::function<void(const TRowView& row)>& onRow) {
  RequireConnected();
  TBusyScope busy;
  std::uint64_t rows = 0;
  std::string error;
  unsigned errorNumber = 0;
  std::exception_ptr rowFailure;
  // Sent unprepared and with no local file name; UseResult leaves the rows on the connection to be
  // fetched one at a time.
  if (LinkUp() && link_->Query(text, std::string()) && link_->UseResult()) {
    TRowView row;
    try {
      while (link_->FetchRow(row)) {
        onRow(row);
        ++rows;
      }
    } catch (...) {
      rowFailure = std::current_exception();
    }
    // Ended even after onRow fails, so the rows still waiting are dropped.
    link_->EndResult();
  }
  if (!rowFailure && link_->ErrorNumber() != 0) {
    error = ClientMessage(link_->ErrorText());
    errorNumber = link_->ErrorNumber();
  }
  // Rethrown here only to read its message for the report; afterwards it is raised as it stands,
  // not as an EDatabaseError.
  if (rowFailure) {
    try {
      std::rethrow_exception(rowFailure);
    } catch (const std::exception& failure) {
      error = ClientMessage(failure.what());
    }
  }
  MonitorReport(text, error, !error.empty());
  if (rowFailure) std::rethrow_exception(rowFailure);
  if (!error.empty()) throw EDatabaseError(error, errorNumber);
  return rows;
}

TOpenOutcome TDbTransact::OpenStatement(const std::string& reportText) {
  RequireConnected();
  TBusyScope busy;
  TRun run = Run(PrepareStatementText(reportText));
  TOpenOutcome outcome;
  // A statement that ran but gave no columns counts as no rows; its report is flagged failed, and
  // the caller decides whether to raise.
  outcome.rowsReturned = run.ok && run.result && !run.result->columns.empty();
  outcome.error = run.error;
  outcome.errorNumber = run.errorNumber;
  if (run.result) outcome.result = std::move(*run.result);
  MonitorReport(reportText, outcome.error, !outcome.rowsReturned);
  return outcome;
}

void TDbTransact::Commit() {
  if (!ownTransactions_) return;
  RequireConnected();
  TBusyScope busy;
  RunReported("COMMIT");
  // BEGIN follows at once, so the session is back inside a transaction; a refused COMMIT throws
  // before BEGIN is sent.
  RunReported("BEGIN");
}

void TDbTransact::Rollback() {
  if (!ownTransactions_) return;
  RequireConnected();
  TBusyScope busy;
  RunReported("ROLLBACK");
}

}  // namespace sorvane
