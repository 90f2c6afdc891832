// The data module TBkDataMod: the one server session and every maintenance operation of the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/EngineUi.h"
#include "engine/ExportLayout.h"
#include "engine/TableOutcome.h"
#include "sql/ClientLink.h"
#include "sql/DbBatch.h"
#include "sql/DbConnection.h"
#include "sql/DbMonitor.h"
#include "sql/DbQuery.h"
#include "sql/DbTransact.h"
#include "support/FileUtils.h"

namespace sorvane {

class TBkDataMod {
 public:
  // Client connections come from the client library unless a factory is given.
  explicit TBkDataMod(IEngineUi& ui, TClientFactory clientFactory = {});
  ~TBkDataMod();
  TBkDataMod(const TBkDataMod&) = delete;
  TBkDataMod& operator=(const TBkDataMod&) = delete;

  // Session. Connect answers false on any failure and shows nothing; ConnectFailure then gives
  // the reason, as the server or the client library said it (empty after a success).
  bool Connect();
  const std::string& ConnectFailure() const { return connectFailure_; }
  void Disconnect();
  void SetHost(const std::string& host);
  std::string GetHost() const;
  void SetLogin(const std::string& login);
  std::string GetLogin() const;
  void SetPassword(const std::string& password);
  // The connection's TLS mode by name and the CA file that the mode verify checks against.
  void SetTlsMode(const std::string& tlsMode);
  void SetTlsCaFile(const std::string& caFile);
  // The compressed protocol when the server offers it; nothing: only with a server on another
  // computer.
  void SetCompression(std::optional<bool> compression);
  // Who writes and reads a backup's data files, by name: program (also the empty text) or server.
  void SetDataFiles(const std::string& dataFiles);
  // How many connections a backup or restore on a server from 5.5 on carries rows on, as a number
  // from 1 to 8 in text; the empty text is the default.
  void SetConnections(const std::string& connections) { connections_ = connections; }
  // From how many estimated rows per connection a backup reads a table in pieces, a range of its
  // key on each connection (the default is measured; a smaller number suits more cores).
  void SetRowsPerPiece(std::uint64_t rows) { exportLayout_.SetRowsPerPiece(rows); }
  void SetDbName(const std::string& dbName);
  const std::string& DbName() const { return dbName_; }
  void SetSavePath(const std::string& savePath);
  const std::string& SavePath() const { return savePath_; }
  void SetMonitorMemo(IMonitorPane* monitorMemo);

  // Catalogue and console; their failures reach the caller.
  std::vector<std::string> GetDatabaseList();
  std::vector<std::string> GetTableList(const std::string& db);
  void OpenQuery(const std::string& sql);
  void RunSql(const std::string& text);
  // The monitor's handler: the statement, then "Result: " and the result, into the pane.
  void DbMonitor1Report(const std::string& sql, const std::string& result);

  // Maintenance; each shows its own failures and answers false (or nothing).
  bool BackupDB(const std::string& db, const std::string& folder, bool dated);
  bool RestoreDB(const std::string& db, const std::string& folder, const std::vector<std::string>& fileNames);
  // The working folder of a single-file run is its own: a new private folder whose name begins
  // with `base` followed by the fixed word (the temporary folder's when `base` is empty), or with
  // `workFolder`, and ends uniquely; it is deleted when the run ends.
  bool BackupDbToFile(const std::string& db, const std::string& archiveFile, const std::string& base);
  bool RestoreDbFromFile(const std::string& db, const std::string& archiveFile, const std::string& workFolder);
  void RepairDB(const std::string& db);
  void OptimizeDB(const std::string& db);
  bool RunScriptFile(const std::string& path);
  // What the server answered per table in the last repair or optimize (or backup and restore
  // through the server's own statements): every table once, with its notes, warnings and errors.
  const std::vector<TTableReport>& LastTableReports() const { return lastTableReports_; }
  // True when a single-file backup or restore needs a working folder that the server reaches too.
  bool NeedsSharedFolder() { return ServerHandlesFiles(); }

  // Whether a restore on today's servers first copies the database it replaces, to put it back
  // when the restore fails (on unless switched off).
  void SetKeepPreviousDatabase(bool keep) { keepPreviousDatabase_ = keep; }
  bool KeepPreviousDatabase() const { return keepPreviousDatabase_; }

  // The unattended backups of DbName under SavePath; true when the backup was written.
  bool AutoBackupDB();
  bool AutoBackupDbToFile();

  // The catalogue query that the window's result grid shows.
  const TDbQuery& Query() const { return DbQuery1; }

 private:
  // Opens the statement on the catalogue query and reads one column of every row.
  std::vector<std::string> ColumnOfQuery(const std::string& sql, const std::string& column);
  struct TStatementResult {
    std::string statement;
    TDbResult result;
  };
  // Runs the lines as one batch (the catalogue query closed first); answers the statements that
  // returned a result set, with it. A refused statement leaves as its failure.
  std::vector<TStatementResult> RunMaintenanceBatch(const std::vector<std::string>& lines);
  // Sends what a failed batch would have sent at its end, so that no lock, transaction or
  // session setting outlives it; failures are ignored.
  void EndFailedBatch(const std::vector<std::string>& statements);
  // The same, showing a refused statement or failed tables in the operation's form; true when
  // every statement ran and no table failed.
  bool RunReportedBatch(const std::vector<std::string>& lines, const std::string& suffix,
                        TFailureForm form = TFailureForm::KindAndSuffix);
  // The account of a server on this machine that reads and writes the backup files itself, where
  // it is not this program's own.
  std::optional<TAccountId> ServerFileAccount() const;
  // The account listening on the server's port on this machine, where one does.
  std::optional<TAccountId> ListeningServerAccount() const;
  // Opens a folder the program made to that account alone; true when it is so (or there is no
  // such account). OpenToServer says so when it cannot.
  bool ShareWithServer(const std::string& folder) const;
  bool OpenToServer(const std::string& folder);
  // A new working folder of this run alone, its name `named` and a unique ending; nothing after a
  // message when it cannot be made.
  std::optional<std::string> MakeWorkFolder(const std::string& named);
  // Deletes the working folder after use, saying so when it stays.
  void RemoveWorkFolder(const std::string& workFolder);
  // The server's version once connected; nothing, after a message, when it cannot be reached.
  std::optional<unsigned long> ConnectedServerVersion(const std::string& suffix);
  // Writes the manifest of a backup just made into its folder: every file with its size and
  // digest. False after a message when it cannot.
  bool WriteManifest(const std::string& folder);
  // The table files a restore takes from source: those its manifest lists, once every listed file
  // is as the backup wrote it; the given names, after a warning, for a backup without a manifest.
  // Nothing, after a message, when a file is not as listed.
  std::optional<std::vector<std::string>> TableFilesToRestore(const std::string& db, const std::string& source,
                                                              const std::vector<std::string>& fileNames);
  // Makes a backup's target folder: a dated one new and private (one that exists is refused), an
  // undated one when missing. shareWithServer: each it makes is opened to the server's account,
  // which writes the backup's files there itself. False after a message.
  bool PrepareTargetFolder(const std::string& db, const std::string& folder, const std::string& target, bool dated,
                           bool shareWithServer);
  // The way of the data files that the setting names, or nothing after a message.
  std::optional<TDataFilesBy> DataFilesWay();
  // The number of connections that the setting names, or nothing after a message.
  std::optional<unsigned> ConnectionsCount();
  // True when the server writes and reads a backup's files itself, in folders it shares with the
  // program: servers before 5.5 always, later ones with DataFiles=server. Connects if need be;
  // false when no server answers (the operation that follows says so).
  bool ServerHandlesFiles();
  // Backup and restore in the export layout, for servers that no longer keep table files.
  bool ExportDB(const std::string& db, const std::string& folder, bool dated);
  bool ImportDB(const std::string& db, const std::string& folder, const std::vector<std::string>& fileNames);
  // Shows which database a repair or optimize works on, with its tables none or all done: the
  // server treats them in one statement.
  void ReportMaintenance(const std::string& operation, const std::string& db, std::size_t tables, bool done);
  // The tables of a database, or nothing after a message when a name may not reach a statement.
  std::optional<std::vector<std::string>> TablesToMaintain(const std::string& db);

  IEngineUi& ui_;
  TDbConnection TheDatabase;
  TDbTransact DbTransact1;
  TDbQuery DbQuery1;
  TDbBatch DbBatch1;
  TDbMonitor DbMonitor1;
  std::string dbName_;
  std::string savePath_;
  std::string connectFailure_;
  std::string dataFiles_;
  std::string connections_;
  IMonitorPane* monitorMemo_ = nullptr;
  TExportLayout exportLayout_{DbTransact1, ui_, [this](const std::string& folder) { return ShareWithServer(folder); }};
  bool keepPreviousDatabase_ = true;
  std::vector<TTableReport> lastTableReports_;
};

}  // namespace sorvane
