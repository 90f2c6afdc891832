// The data module TBkDataMod: the one server session and every maintenance operation of the program.
#include "engine/BkData.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "engine/BackupFileNames.h"
#include "engine/BackupFolder.h"
#include "engine/BackupManifest.h"
#include "engine/BatchConventions.h"
#include "engine/ConnectionPool.h"
#include "engine/ExportLayout.h"
#include "engine/LocalDate.h"
#include "engine/ProgressCounter.h"
#include "engine/StopTexts.h"
#include "engine/TableOutcome.h"
#include "engine/WorkFolder.h"
#include "sql/DatabaseError.h"
#include "support/BackupArchive.h"
#include "support/FileHandle.h"
#include "support/FileUtils.h"
#include "support/PlatformFiles.h"

namespace sorvane {

namespace {

// Largest script file RunScriptFile runs, in bytes (64 KB). A file of exactly this size is still
// accepted.
constexpr std::int64_t kScriptSizeLimit = 65536;

std::string WithTrailingSeparator(const std::string& folder) {
  return !folder.empty() && folder.back() == kPathSeparator ? folder : folder + kPathSeparator;
}

// Each table name followed by "+" and the lock kind, joined, then every "+" made a blank.
std::string LockText(const std::vector<std::string>& tables, const std::string& lockKind) {
  // The "+" keeps CommaJoin from quoting an entry just for the blank before the lock kind:
  // {orders, items} with "READ" gives "orders+READ,items+READ" and then "orders READ,items READ".
  std::vector<std::string> locks;
  for (const auto& table : tables) locks.push_back(table + "+" + lockKind);
  std::string text = CommaJoin(locks);
  for (char& c : text)
    if (c == '+') c = ' ';
  return text;
}

// A folder, file or link, also one whose target is gone: a link is never followed.
bool AnythingAt(const std::string& path) {
  std::error_code ignored;
  // An error reading the status leaves a status that exists() reads as nothing being there.
  return std::filesystem::exists(std::filesystem::symlink_status(platform::NativePath(path), ignored));
}

// Only the first refused name's message is returned; an empty list gives nothing.
std::optional<std::string> RefusalOfTables(const std::vector<std::string>& tables) {
  for (const auto& table : tables)
    if (auto refusal = RefusalOfTableName(table)) return refusal;
  return std::nullopt;
}

// Removes the files of the folder that are not among `before`; true when none of them stayed.
bool RemoveFilesAddedTo(const std::string& folder, const std::vector<std::string>& before) {
  std::vector<std::string> now;
  ListMatchingFiles(WithTrailingSeparator(folder) + "*", now);
  bool removed = true;
  for (const auto& name : now) {
    if (std::find(before.begin(), before.end(), name) != before.end()) continue;
    // RemoveFile is called before the flag is tested, so one file that cannot be removed does not
    // keep the later ones from being tried.
    removed = RemoveFile(WithTrailingSeparator(folder) + name) && removed;
  }
  return removed;
}

// Shows the hourglass for its own lifetime.
class THourglass {
 public:
  // HourglassOff runs in the destructor, so the hourglass goes off even when the scope is left by
  // an exception.
  explicit THourglass(IEngineUi& ui) : ui_(ui) { ui_.HourglassOn(); }
  ~THourglass() { ui_.HourglassOff(); }
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;

 private:
  IEngineUi& ui_;
};

}  // namespace

// Every component reaches the server through TheDatabase, and the query, batch and monitor also
// run through DbTransact1. An empty factory leaves DbTransact1's client factory as it was.
TBkDataMod::TBkDataMod(IEngineUi& ui, TClientFactory clientFactory) : ui_(ui) {
  if (clientFactory) DbTransact1.SetClientFactory(std::move(clientFactory));
  DbTransact1.SetDatabase(&TheDatabase);
  DbQuery1.SetDatabase(&TheDatabase);
  DbQuery1.SetTransaction(&DbTransact1);
  DbBatch1.SetTransaction(&DbTransact1);
  DbMonitor1.SetTransaction(&DbTransact1);
  DbMonitor1.OnReport = [this](const std::string& sql, const std::string& result) { DbMonitor1Report(sql, result); };
}

// Disconnect swallows closing errors, so destroying the module never throws from here.
TBkDataMod::~TBkDataMod() { Disconnect(); }

bool TBkDataMod::Connect() {
  // Cleared on every attempt, so connectFailure_ holds the text of the last failed attempt only,
  // and is empty after a success.
  connectFailure_.clear();
  try {
    TheDatabase.SetConnected(true);
    // The state is read back after it is set, so a call that does not throw but leaves no
    // connection still gives false.
    return TheDatabase.Connected();
  } catch (const std::exception& failure) {
    connectFailure_ = failure.what();
    return false;
  }
}

void TBkDataMod::Disconnect() {
  try {
    TheDatabase.SetConnected(false);
  } catch (const std::exception&) {
    // Closing never fails for the user: the connection is gone either way.
  }
}

void TBkDataMod::SetHost(const std::string& host) { TheDatabase.SetHost(host); }
std::string TBkDataMod::GetHost() const { return TheDatabase.Host(); }
void TBkDataMod::SetLogin(const std::string& login) { TheDatabase.SetLogin(login); }
std::string TBkDataMod::GetLogin() const { return TheDatabase.Login(); }
void TBkDataMod::SetPassword(const std::string& password) { TheDatabase.SetPassword(password); }
void TBkDataMod::SetTlsMode(const std::string& tlsMode) { TheDatabase.SetTlsMode(tlsMode); }
void TBkDataMod::SetTlsCaFile(const std::string& caFile) { TheDatabase.SetTlsCaFile(caFile); }
void TBkDataMod::SetCompression(std::optional<bool> compression) { TheDatabase.SetCompression(compression); }
void TBkDataMod::SetDataFiles(const std::string& dataFiles) { dataFiles_ = dataFiles; }
void TBkDataMod::SetDbName(const std::string& dbName) { dbName_ = dbName; }
void TBkDataMod::SetSavePath(const std::string& savePath) { savePath_ = savePath; }
void TBkDataMod::SetMonitorMemo(IMonitorPane* monitorMemo) { monitorMemo_ = monitorMemo; }

void TBkDataMod::DbMonitor1Report(const std::string& sql, const std::string& result) {
  // Reports are dropped while no monitor pane is set. Each report adds two lines: the SQL, then
  // "Result: " and the result.
  if (!monitorMemo_) return;
  monitorMemo_->AppendLine(sql);
  monitorMemo_->AppendLine("Result: " + result);
}

void TBkDataMod::OpenQuery(const std::string& sql) {
  DbQuery1.SetSql(sql);
  DbQuery1.Open();
}

// The named column of every row is read as text, from the first row to the last. A query with no
// rows gives an empty list, and a failing query's exception reaches the caller.
std::vector<std::string> TBkDataMod::ColumnOfQuery(const std::string& sql, const std::string& column) {
  OpenQuery(sql);
  std::vector<std::string> names;
  DbQuery1.First();
  while (!DbQuery1.Eof()) {
    names.push_back(DbQuery1.FieldByName(column).AsString());
    DbQuery1.Next();
  }
  return names;
}

std::vector<std::string> TBkDataMod::GetDatabaseList() { return ColumnOfQuery("SHOW DATABASES", "database"); }

std::vector<std::string> TBkDataMod::GetTableList(const std::string& db) {
  // The database name goes unquoted into SHOW TABLES, so a refused name throws ERefusedName before
  // anything is sent. The column read is the server's "Tables_in_" heading for that database.
  if (auto refusal = RefusalOfDatabaseName(db)) throw Failure("ERefusedName", *refusal);
  return ColumnOfQuery("SHOW TABLES FROM " + db, "Tables_in_" + db);
}

void TBkDataMod::RunSql(const std::string& text) {
  DbBatch1.SetSqlText(text);
  DbBatch1.ExecSql();
}

std::vector<TBkDataMod::TStatementResult> TBkDataMod::RunMaintenanceBatch(const std::vector<std::string>& lines) {
  DbQuery1.SetSql("");
  DbBatch1.Sql() = lines;
  std::vector<TStatementResult> results;
  // Only statements that return columns (such as the per-table reports of BACKUP, RESTORE, REPAIR
  // or OPTIMIZE) are kept, each with its statement text. The callback holds results by reference,
  // so it is cleared on both ways out below.
  DbTransact1.OnAfterStatement = [&results](const std::string& statement, const TDbResult& result) {
    if (!result.columns.empty()) results.push_back({statement, result});
  };
  try {
    DbBatch1.ExecSql();
  } catch (...) {
    // Cleared before the rethrow: a statement run later through DbTransact1 would otherwise write
    // into this call's finished results.
    DbTransact1.OnAfterStatement = nullptr;
    throw;
  }
  DbTransact1.OnAfterStatement = nullptr;
  return results;
}

void TBkDataMod::EndFailedBatch(const std::vector<std::string>& statements) {
  // Each statement runs on its own, and a failure is ignored, so one that fails does not keep the
  // rest from being tried.
  for (const auto& statement : statements) {
    try {
      DbTransact1.ExecSql(statement);
    } catch (const std::exception&) {
      // The connection may be gone; closing it ends the locks and the transaction as well.
    }
  }
}

bool TBkDataMod::RunReportedBatch(const std::vector<std::string>& lines, const std::string& suffix,
                                  TFailureForm form) {
  // lastTableReports_ is cleared first, so after the call it holds only this batch's reports, also
  // when the batch throws part way.
  std::vector<TTableOutcome> failedTables;
  lastTableReports_.clear();
  try {
    for (const auto& done : RunMaintenanceBatch(lines)) {
      for (auto& failure : FailedTables(done.result)) failedTables.push_back(std::move(failure));
      for (auto& report : TableReports(done.result)) lastTableReports_.push_back(std::move(report));
    }
  } catch (const std::exception& failure) {
    // KindAndSuffix shows FailureText, such as the kind, "--", the message and " while BackupDB".
    // MessageAlone shows only what().
    ui_.ShowMessage(form == TFailureForm::KindAndSuffix ? FailureText(failure, suffix) : failure.what());
    return false;
  }
  // True only when the batch ran through and no table reported a failure. All failed tables are
  // shown together in one message.
  if (failedTables.empty()) return true;
  ui_.ShowMessage(TableFailuresText(failedTables, form, suffix));
  return false;
}

std::optional<unsigned long> TBkDataMod::ConnectedServerVersion(const std::string& suffix) {
  try {
    // The version is read only after a successful Connect. A failing connect is shown with the
    // suffix and gives nothing.
    DbTransact1.Connect();
  } catch (const std::exception& failure) {
    ui_.ShowMessage(FailureText(failure, suffix));
    return std::nullopt;
  }
  return DbTransact1.ServerVersion();
}

std::optional<TDataFilesBy> TBkDataMod::DataFilesWay() {
  if (auto way = DataFilesByNamed(dataFiles_)) return way;
  // An unknown DataFiles setting is shown and gives nothing, so the operation sends nothing.
  ui_.ShowMessage("The setting DataFiles=" + dataFiles_ + " is none of " + kDataFilesByNames + ", so nothing was done.");
  return std::nullopt;
}

std::optional<unsigned> TBkDataMod::ConnectionsCount() {
  // A Connections setting outside 1 to kMostConnections is shown and gives nothing, like
  // DataFilesWay.
  if (auto count = ConnectionsNamed(connections_)) return count;
  ui_.ShowMessage("The setting Connections=" + connections_ + " is none of 1 to " + std::to_string(kMostConnections) +
                  ", so nothing was done.");
  return std::nullopt;
}

bool TBkDataMod::ServerHandlesFiles() {
  // The server handles the data files when DataFiles names it, or when it is older than
  // kFirstServerWithoutTableFiles and so runs BACKUP TABLE itself. A failed connect counts as not.
  if (DataFilesByNamed(dataFiles_) == TDataFilesBy::Server) return true;
  try {
    DbTransact1.Connect();
  } catch (const std::exception&) {
    return false;
  }
  return DbTransact1.ServerVersion() < kFirstServerWithoutTableFiles;
}

bool TBkDataMod::PrepareTargetFolder(const std::string& db, const std::string& folder, const std::string& target,
                                     bool dated, bool shareWithServer) {
  try {
    // A dated folder is made new by this backup, never adopted: what lies there already may be
    // another account's, with links in place of the files.
    const std::string parent = dated ? WithTrailingSeparator(folder) : target;
    // Whether this call made the folder. Only a folder made here, or a new dated one, is opened to
    // the server; an existing undated folder keeps its rights.
    const bool created = !FolderExists(parent);
    if (created && !CreateFolderPath(parent)) {
      ui_.ShowMessage("Can not create " + parent);
      return false;
    }
    if (dated && AnythingAt(target)) {
      ui_.ShowMessage("The backup folder " + target + " exists already, so no backup of " + db + " was made.");
      return false;
    }
    // A failure to create the private folder throws, and is shown by the catch below.
    if (dated) CreateNewPrivateFolder(target);
    if ((dated || created) && shareWithServer && !OpenToServer(target)) return false;
  } catch (const std::exception& failure) {
    ui_.ShowMessage(FailureText(failure));
    return false;
  }
  return true;
}

bool TBkDataMod::BackupDB(const std::string& db, const std::string& folder, bool dated) {
  // A folder shorter than two characters is refused without a message.
  if (folder.size() < 2) return false;
  const auto version = ConnectedServerVersion(" while BackupDB");
  if (!version) return false;
  // From kFirstServerWithoutTableFiles on, the server has no BACKUP TABLE, so the export layout
  // writes the backup.
  if (*version >= kFirstServerWithoutTableFiles) return ExportDB(db, folder, dated);

  // The database name, the folder and the table names all go unquoted into the batch below, so
  // each is checked before anything is sent.
  if (auto refusal = RefusalOfDatabaseName(db)) {
    ui_.ShowMessage(*refusal);
    return false;
  }
  std::string target = WithTrailingSeparator(folder);
  // A dated target is the folder, then the database name, then TodayYymmdd's text, as one
  // sub-folder.
  if (dated) target += db + TodayYymmdd();
  // The check is made on the "/" form, since that is the text the server receives.
  const std::string sqlTarget = SqlFolderPath(target);
  if (auto refusal = RefusalOfFolder(sqlTarget)) {
    ui_.ShowMessage(*refusal);
    return false;
  }
  // The folder is made, and opened to the server that writes BACKUP TABLE's files, only after
  // every refusal, so a refused backup leaves no folder behind.
  if (!PrepareTargetFolder(db, folder, target, dated, true)) return false;

  try {
    OpenQuery("SHOW TABLES FROM " + db);
  } catch (const std::exception& failure) {
    // A server that cannot be reached says nothing about the database.
    const auto* databaseError = dynamic_cast<const EDatabaseError*>(&failure);
    ui_.ShowMessage(databaseError && databaseError->FromClientLibrary() ? FailureText(failure, " while BackupDB")
                                                                        : "Database" + db + " does not exist.");
    return false;
  }
  std::vector<std::string> tables;
  DbQuery1.First();
  while (!DbQuery1.Eof()) {
    tables.push_back(DbQuery1.FieldByName("Tables_in_" + db).AsString());
    DbQuery1.Next();
  }
  // A database without tables gives false, with no message.
  if (tables.empty()) return false;
  if (auto refusal = RefusalOfTables(tables)) {
    ui_.ShowMessage(*refusal);
    return false;
  }
  // Read locks hold the tables still, and FLUSH TABLES writes their files out before BACKUP copies
  // them. The manifest is written only after the whole batch succeeds, so it lists the files
  // BACKUP TABLE wrote.
  return RunReportedBatch({"BEGIN;", "USE " + db + ";", "LOCK TABLES " + LockText(tables, "READ") + ";",
                           "FLUSH TABLES;", "BACKUP TABLE " + CommaJoin(tables) + " TO '" + sqlTarget + "';",
                           "UNLOCK TABLES;", "COMMIT;"},
                          " while BackupDB") &&
         WriteManifest(target);
}

bool TBkDataMod::WriteManifest(const std::string& folder) {
  const std::string path = WithTrailingSeparator(folder) + kManifestName;
  try {
    std::vector<std::string> names;
    ListMatchingFiles(WithTrailingSeparator(folder) + "*", names);
    // The manifest never lists itself, not even one left from an earlier run.
    std::erase(names, std::string(kManifestName));
    const std::string text = ManifestText(DescribeFiles(folder, names));
    // A failed write is thrown, so that it is shown with the same message as a file that cannot be
    // described.
    if (!WriteNewFile(path, text)) throw EManifestProblem("Unable to write " + path);
  } catch (const std::exception& failure) {
    ui_.ShowMessage("The backup's manifest " + path + " could not be written (" + failure.what() +
                    "), so the backup cannot be restored as it is.");
    return false;
  }
  return true;
}

std::optional<std::vector<std::string>> TBkDataMod::TableFilesToRestore(const std::string& db,
                                                                         const std::string& source,
                                                                         const std::vector<std::string>& fileNames) {
  const std::string path = source + kManifestName;
  // A backup without a manifest is restored from the names given, unverified, after the warning.
  if (!FileFactsOf(path)) {
    ui_.ShowMessage("The backup in " + source + " has no manifest, as backups made before it had none, so its files "
                    "cannot be verified.");
    return fileNames;
  }
  // The list of tables comes from the manifest: a file that lies in the folder but is not listed
  // there was not written by the backup.
  std::optional<std::string> problem;
  std::vector<std::string> tables;
  try {
    const auto entries = ReadManifest(ReadWholeFile(path), path);
    // A file another account owns could still be changed by it after the check. The server's
    // account owns the data files it wrote; where it cannot be told (no server listening here),
    // the digests alone decide.
    std::vector<TAccountId> owners;
    // Owners are limited only when the local server's account is known. Then only this program's
    // account and the server's are accepted.
    if (const auto server = ListeningServerAccount()) owners = {OwnAccount(), *server};
    // The digests of a big backup take a while to check: a stop is heard between its files.
    for (const auto& entry : entries) {
      // One entry at a time, so a stop request is heard between files. The first problem, or the
      // stop, ends the loop.
      problem = ui_.StopRequested() ? StoppedRestore(db) : ManifestMismatch(source, {entry}, owners);
      if (problem) break;
    }
    std::vector<std::string> listed;
    for (const auto& e : entries) listed.push_back(e.name);
    // In the order the caller gave them, where it named them; a name the manifest lacks is left out.
    const auto backedUp = TableFilesAmong(listed);
    for (const auto& name : fileNames)
      if (std::find(backedUp.begin(), backedUp.end(), name) != backedUp.end()) tables.push_back(name);
    for (const auto& name : backedUp)
      if (std::find(tables.begin(), tables.end(), name) == tables.end()) tables.push_back(name);
  } catch (const std::exception& failure) {
    // A damaged manifest, or a file that cannot be read, becomes the problem shown.
    problem = failure.what();
  }
  // Any problem is shown with LeftAlone's text and gives nothing, so the restore stops before
  // sending anything.
  if (!problem) return tables;
  ui_.ShowMessage(*problem + LeftAlone(db));
  return std::nullopt;
}

bool TBkDataMod::ExportDB(const std::string& db, const std::string& folder, bool dated) {
  const auto way = DataFilesWay();
  // ConnectionsCount is asked only when the DataFiles setting is valid, so at most one setting
  // message shows.
  const auto connections = way ? ConnectionsCount() : std::nullopt;
  if (!connections) return false;
  // Names are quoted in every statement; only a name too long for a file name is refused.
  std::string target = WithTrailingSeparator(folder);
  if (dated) {
    // A dated folder is named from the database's file stem. A name that makes no valid stem, such
    // as one too long, is refused.
    if (auto refusal = FileStemProblem(db)) {
      ui_.ShowMessage(*refusal);
      return false;
    }
    target += FileStemOfName(db) + TodayYymmdd();
  }
  // In the export layout the folder goes into statements as a quoted text, so only a backslash is
  // refused.
  if (auto refusal = RefusalOfQuotedFolder(SqlFolderPath(target))) {
    ui_.ShowMessage(*refusal);
    return false;
  }
  // What lay in the folder before: a stopped backup removes all else.
  const bool targetExisted = FolderExists(target);
  std::vector<std::string> filesBefore;
  if (targetExisted) ListMatchingFiles(WithTrailingSeparator(target) + "*", filesBefore);
  // The folder is opened to the server only when the server writes the data files itself.
  if (!PrepareTargetFolder(db, folder, target, dated, *way == TDataFilesBy::Server)) return false;
  DbQuery1.SetSql("");
  exportLayout_.SetDataFilesBy(*way);
  exportLayout_.SetConnections(*connections);
  try {
    // The manifest is written only after a complete export.
    return exportLayout_.BackupDB(db, WithTrailingSeparator(target)) && WriteManifest(target);
  } catch (const TOperationStopped&) {
    // A folder that existed before loses only the files this backup added. A folder made by this
    // backup is deleted whole.
    const bool removed = targetExisted ? RemoveFilesAddedTo(target, filesBefore) : DeleteFolder(target);
    ui_.ShowMessage(removed ? StoppedBackupText(db)
                            : "The backup of " + db + " was stopped, but what it wrote in " + target +
                                  " could not all be removed: delete it by hand.");
    return false;
  }
}

bool TBkDataMod::AutoBackupDB() {
  if (!Connect()) return false;
  // Uses the dbName_ and savePath_ settings. The connection lasts only for this backup and is
  // closed whether or not it succeeded.
  const bool written = BackupDB(dbName_, savePath_, true);
  Disconnect();
  return written;
}

bool TBkDataMod::RestoreDB(const std::string& db, const std::string& folder,
                           const std::vector<std::string>& givenFileNames) {
  // A folder that is too short or does not exist gives false without a message.
  if (folder.size() < 2) return false;
  const std::string source = WithTrailingSeparator(folder);
  if (!FolderExists(source)) return false;
  const std::string sqlSource = SqlFolderPath(source);
  if (auto refusal = RefusalOfQuotedFolder(sqlSource)) {
    ui_.ShowMessage(*refusal);
    return false;
  }
  // With no names given, the manifest is the only source of table names, so a folder without one
  // has nothing to restore.
  if (givenFileNames.empty() && !FileFactsOf(source + kManifestName)) {
    ui_.ShowMessage("There is no table file in " + source + " to restore the database " + db +
                    " from. The database was left as it was.");
    return false;
  }
  // Connected first: the server's account, which may own the data files, is known from then on.
  const auto version = ConnectedServerVersion(" while RestoreDB");
  if (!version) return false;
  const auto verified = TableFilesToRestore(db, source, givenFileNames);
  if (!verified) return false;
  const std::vector<std::string>& fileNames = *verified;
  // Also reached when the manifest lists no table file.
  if (fileNames.empty()) {
    ui_.ShowMessage("There is no table file in " + source + " to restore the database " + db +
                    " from. The database was left as it was.");
    return false;
  }
  // Newer servers restore through the export layout, from the verified names.
  if (*version >= kFirstServerWithoutTableFiles) return ImportDB(db, source, fileNames);

  // Table names come from the file names. The folder is then checked with the stricter unquoted
  // test, since RESTORE TABLE gets it in the batch.
  std::vector<std::string> tables;
  for (const auto& fileName : fileNames) tables.push_back(TableNameOfFile(fileName));
  if (auto refusal = RefusalOfFolder(sqlSource)) {
    ui_.ShowMessage(*refusal);
    return false;
  }
  if (auto refusal = RefusalOfDatabaseName(db)) {
    ui_.ShowMessage(*refusal);
    return false;
  }
  if (auto refusal = RefusalOfTables(tables)) {
    ui_.ShowMessage(*refusal);
    return false;
  }
  // The database is dropped before RESTORE TABLE runs, so the file list must hold every table of
  // the backup.
  return RunReportedBatch({"BEGIN;", "DROP DATABASE IF EXISTS " + db + ";", "CREATE DATABASE IF NOT EXISTS " + db + ";",
                           "USE " + db + ";", "RESTORE TABLE " + CommaJoin(tables) + " FROM '" + sqlSource + "';",
                           "FLUSH TABLES;", "UNLOCK TABLES;", "COMMIT;"},
                          " while RestoreDB");
}

bool TBkDataMod::ImportDB(const std::string& db, const std::string& source,
                          const std::vector<std::string>& fileNames) {
  const auto way = DataFilesWay();
  const auto connections = way ? ConnectionsCount() : std::nullopt;
  if (!connections) return false;
  DbQuery1.SetSql("");
  exportLayout_.SetDataFilesBy(*way);
  exportLayout_.SetConnections(*connections);
  // keepPreviousDatabase_ is passed on to the export layout's restore as it stands.
  return exportLayout_.RestoreDB(db, source, fileNames, keepPreviousDatabase_);
}

std::optional<TAccountId> TBkDataMod::ListeningServerAccount() const {
  unsigned port = 0;
  const std::string& text = TheDatabase.Port();
  // Only the leading digits of the port are read. A port text that does not start with digits,
  // such as an empty one, gives no account.
  if (std::from_chars(text.data(), text.data() + text.size(), port).ec != std::errc()) return std::nullopt;
  return LocalServerAccount(port);
}

std::optional<TAccountId> TBkDataMod::ServerFileAccount() const {
  const auto account = ListeningServerAccount();
  // No account needs to be given rights when none is known, or when the server runs under this
  // program's own account.
  if (!account || *account == OwnAccount()) return std::nullopt;
  return account;
}

bool TBkDataMod::ShareWithServer(const std::string& folder) const {
  const auto account = ServerFileAccount();
  // True when no account needs the folder shared.
  return !account || ShareFolderWithAccount(folder, *account);
}

bool TBkDataMod::OpenToServer(const std::string& folder) {
  if (ShareWithServer(folder)) return true;
  const auto account = ServerFileAccount();
  ui_.ShowMessage("The folder " + folder + " could not be opened to the database server's account (" +
                  std::to_string(account.value_or(0)) + "), which writes and reads the backup files there itself.");
  return false;
}

std::optional<std::string> TBkDataMod::MakeWorkFolder(const std::string& named) {
  std::string folder;
  try {
    folder = CreatePrivateFolder(named + "-");
  } catch (const std::exception& failure) {
    ui_.ShowMessage(FailureText(failure));
    return std::nullopt;
  }
  // Where the server writes or reads the data files itself, it does so under its own account.
  if (!ServerHandlesFiles() || OpenToServer(folder)) return folder;
  DeleteFolder(folder);
  return std::nullopt;
}

void TBkDataMod::RemoveWorkFolder(const std::string& workFolder) {
  if (!DeleteFolder(workFolder))
    ui_.ShowMessage("The working folder " + workFolder + " could not be deleted. Delete it by hand.");
}

bool TBkDataMod::BackupDbToFile(const std::string& db, const std::string& archiveFile, const std::string& base) {
  const auto workFolder =
      MakeWorkFolder(base.empty() ? SystemTempFolder() + kPathSeparator + kWorkFolderName : base + kWorkFolderName);
  if (!workFolder) return false;
  // Undated, so the backup files lie directly in the work folder that is then packed.
  bool written = BackupDB(db, *workFolder, false);
  // A stop requested during the backup is honoured here, before any archive is written.
  if (written && ui_.StopRequested()) {
    // Asked to stop once the rows were all read: the archive is not made.
    ui_.ShowMessage(StoppedBackupText(db));
    written = false;
  }
  if (written) {
    THourglass hourglass(ui_);
    try {
      PackBackupFolder(archiveFile, *workFolder, [this] { return ui_.StopRequested(); });
    } catch (const std::exception& failure) {
      // A stop asked for while the archive is written leaves no archive either.
      ui_.ShowMessage(ui_.StopRequested() ? StoppedBackupText(db) : FailureText(failure, " while BackupDbToFile"));
      written = false;
    }
  }
  // The work folder is removed on every path once it exists, after a success too.
  RemoveWorkFolder(*workFolder);
  return written;
}

bool TBkDataMod::RestoreDbFromFile(const std::string& db, const std::string& archiveFile,
                                   const std::string& workFolderName) {
  const auto workFolder = MakeWorkFolder(workFolderName);
  if (!workFolder) return false;
  bool restored = false;
  std::vector<std::string> fileNames;
  std::vector<std::string> skipped;
  {
    THourglass hourglass(ui_);
    try {
      // skipped holds the names that could not be extracted; restored is set only when unpacking
      // did not throw.
      skipped = UnpackBackupArchive(archiveFile, *workFolder, [this] { return ui_.StopRequested(); });
      restored = true;
      // The names found in the folder; RestoreDB then checks them against the unpacked manifest.
      fileNames = TableFilesIn(*workFolder);
    } catch (const std::exception& failure) {
      ui_.ShowMessage(ui_.StopRequested() ? StoppedRestore(db) + LeftAlone(db)
                                          : FailureText(failure, " while expanding tables."));
    }
  }
  // A restore drops the database first: without every file of the backup it would lose tables.
  if (restored && !skipped.empty()) {
    ui_.ShowMessage("The archive " + archiveFile + " is damaged: " + CommaJoin(skipped) +
                    " could not be extracted from it" + LeftAlone(db));
    restored = false;
  }
  // RestoreDB re-checks the folder, connects, and verifies against the manifest before dropping
  // anything.
  if (restored) restored = RestoreDB(db, *workFolder, fileNames);
  RemoveWorkFolder(*workFolder);
  return restored;
}

bool TBkDataMod::AutoBackupDbToFile() {
  // An empty backup folder is refused before any connection is made.
  if (savePath_.empty()) {
    ui_.ShowMessage("No backup folder is set (savepath), so no backup of " + dbName_ +
                    " was made. Nothing was sent.");
    return false;
  }
  const std::string root = WithTrailingSeparator(savePath_);
  if (!Connect()) return false;
  // The archive is the folder, the database name, TodayYymmdd's text and ".zip"; the empty base
  // puts the work folder in the system's temporary folder.
  const bool written = BackupDbToFile(dbName_, root + dbName_ + TodayYymmdd() + ".zip", "");
  Disconnect();
  return written;
}

std::optional<std::vector<std::string>> TBkDataMod::TablesToMaintain(const std::string& db) {
  if (auto refusal = RefusalOfDatabaseName(db)) {
    ui_.ShowMessage(*refusal);
    return std::nullopt;
  }
  // The name is checked first, so a refused name is shown here rather than thrown by GetTableList.
  // A failing query still throws to the caller.
  auto tables = GetTableList(db);
  if (auto refusal = RefusalOfTables(tables)) {
    ui_.ShowMessage(*refusal);
    return std::nullopt;
  }
  return tables;
}

void TBkDataMod::ReportMaintenance(const std::string& operation, const std::string& db, std::size_t tables,
                                   bool done) {
  TProgress progress;
  progress.operation = operation;
  progress.database = db;
  progress.tablesTotal = tables;
  // Progress shows zero of n tables before the batch and n of n after it, whether or not the batch
  // succeeded.
  progress.tablesDone = done ? tables : 0;
  ui_.ShowProgress(progress);
}

void TBkDataMod::RepairDB(const std::string& db) {
  lastTableReports_.clear();
  const auto tables = TablesToMaintain(db);
  if (!tables) return;
  ReportMaintenance("Repair", db, tables->size(), false);
  // The tables are flushed and then write-locked while REPAIR runs. Failures are shown as their
  // message alone, with no suffix.
  RunReportedBatch({"BEGIN;", "USE " + db + ";", "FLUSH TABLES;", "LOCK TABLES " + LockText(*tables, "WRITE") + ";",
                    "REPAIR TABLE " + CommaJoin(*tables) + ";", "UNLOCK TABLES;", "COMMIT;"},
                   {}, TFailureForm::MessageAlone);
  ReportMaintenance("Repair", db, tables->size(), true);
}

void TBkDataMod::OptimizeDB(const std::string& db) {
  lastTableReports_.clear();
  const auto tables = TablesToMaintain(db);
  if (!tables) return;
  ReportMaintenance("Optimize", db, tables->size(), false);
  // OPTIMIZE runs without LOCK TABLES, after a flush.
  RunReportedBatch({"BEGIN;", "USE " + db + ";", "FLUSH TABLES;", "OPTIMIZE TABLE " + CommaJoin(*tables) + ";",
                    "COMMIT;"},
                   {}, TFailureForm::MessageAlone);
  ReportMaintenance("Optimize", db, tables->size(), true);
}

bool TBkDataMod::RunScriptFile(const std::string& path) {
  if (!PathExists(path)) {
    ui_.ShowError(path + " does not exist.");
    return false;
  }
  // A file larger than kScriptSizeLimit is refused before it is read.
  if (FileSizeOf(path) > kScriptSizeLimit) {
    ui_.ShowError("The SQL script file should not larger than 64 KB");
    return false;
  }
  // The whole file runs as one batch. The first failure stops it and is shown with the script's
  // path.
  DbBatch1.SetSqlText(ReadWholeFile(path));
  try {
    DbBatch1.ExecSql();
    return true;
  } catch (const std::exception& failure) {
    ui_.ShowMessage(FailureText(failure, " while running " + path));
    return false;
  }
}

}  // namespace sorvane
