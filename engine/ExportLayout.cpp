// Backup and restore of servers from version 5.5 on: the export layout's operations.
#include "engine/ExportLayout.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/BackupFileNames.h"
#include "engine/BackupFiles.h"
#include "engine/BackupFolder.h"
#include "engine/BatchConventions.h"
#include "engine/DataFileWriter.h"
#include "engine/ParallelExport.h"
#include "engine/ParallelLoad.h"
#include "engine/SqlNames.h"
#include "engine/StopTexts.h"
#include "sql/DatabaseError.h"
#include "support/FileHandle.h"
#include "support/FileUtils.h"
#include "support/PlatformFiles.h"

namespace sorvane {

namespace {

// The backup's statements read and write names in this character set, whatever the session had.
constexpr char kBackupCharacterSet[] = "SET NAMES utf8mb4";
constexpr char kBackupSuffix[] = " while BackupDB";
constexpr char kRestoreSuffix[] = " while RestoreDB";

// Writes a new file: one already there, or a link of its name, is never written through.
void WriteFile(const std::string& path, const std::string& text) {
  errno = 0;
  if (!WriteNewFile(path, text)) {
    throw Failure("EFCreateError", "Cannot create file \"" + path + "\": " + std::generic_category().message(errno));
  }
}

bool IsReadableFile(const std::string& path) { return std::ifstream(platform::NativePath(path), std::ios::binary).good(); }

// Gives the connection a watcher of the local files it sends, for the watcher's own lifetime.
class TWatchingLocalFiles {
 public:
  TWatchingLocalFiles(TDbTransact& transact, TLocalFileWatcher watcher) : transact_(transact) {
    transact_.LocalFileWatcher = std::move(watcher);
  }
  ~TWatchingLocalFiles() { transact_.LocalFileWatcher = nullptr; }
  TWatchingLocalFiles(const TWatchingLocalFiles&) = delete;
  TWatchingLocalFiles& operator=(const TWatchingLocalFiles&) = delete;

 private:
  TDbTransact& transact_;
};

// The server's refusal of a statement that needs the SUPER or SET USER privilege.
constexpr unsigned kNeedsSuperPrivilege = 1227;

// The CREATE statement without its DEFINER=`user`@`host` clause (as SHOW CREATE writes it, before
// the object's body), or nothing when it has none.
std::optional<std::string> WithoutDefiner(const std::string& create) {
  const std::size_t start = create.find(" DEFINER=`");
  if (start == std::string::npos) return std::nullopt;
  std::size_t at = start + 9;
  for (int part = 0; part < 2; ++part) {  // `user`, then `host`, each with inner backquotes doubled
    if (at >= create.size() || create[at] != '`') return std::nullopt;
    for (++at; at < create.size(); ++at) {
      if (create[at] != '`') continue;
      if (at + 1 < create.size() && create[at + 1] == '`') {
        ++at;
        continue;
      }
      break;
    }
    if (at >= create.size()) return std::nullopt;
    ++at;
    if (part == 0) {
      if (at >= create.size() || create[at] != '@') return std::nullopt;
      ++at;
    }
  }
  return create.substr(0, start) + create.substr(at);
}

void Create(const TRunExact& run, const TDefinition& definition) {
  for (const auto& statement : definition.context) run(statement);
  try {
    run(definition.create);
  } catch (const EDatabaseError& failure) {
    // Naming another account as an object's definer takes a privilege on the server, which a
    // login with every right on the database alone lacks: the object then gets the restoring
    // login as its definer.
    const auto withoutDefiner = WithoutDefiner(definition.create);
    if (failure.ErrorNumber() != kNeedsSuperPrivilege || !withoutDefiner) throw;
    run(*withoutDefiner);
  }
}

// A base table made and its rows loaded.
void MakeTable(const TRunExact& run, const TTableContents& table, const TBackupPlace& place,
               TProgressCounter* progress) {
  Create(run, table.definition);
  LoadTableRows(run, table, place, progress);
}

}  // namespace

std::vector<std::string> ChecksOffDuringLoad(unsigned long serverVersion) {
  if (serverVersion >= kFirstServerWithBulkLoad) return {"FOREIGN_KEY_CHECKS", "UNIQUE_CHECKS"};
  return {"FOREIGN_KEY_CHECKS"};
}

std::string CheckStatement(const std::string& check, bool on) { return "SET " + check + (on ? "=1" : "=0"); }

void LoadDatabase(const TRunExact& run, const std::string& db, const TDatabaseContents& contents,
                  const TBackupPlace& place, const std::vector<std::string>& checksOff, TProgressCounter* progress,
                  const TRowsLoader& loadRows) {
  const std::string characterSet = contents.characterSet.empty()
                                       ? std::string()
                                       : " CHARACTER SET " + contents.characterSet + " COLLATE " + contents.collation;
  for (const auto& statement : std::vector<std::string>{"BEGIN", "DROP DATABASE IF EXISTS " + QuoteName(db),
                                                       "CREATE DATABASE " + QuoteName(db) + characterSet,
                                                       "USE " + QuoteName(db)})
    run(statement);
  for (const auto& check : checksOff) run(CheckStatement(check, false));
  // Sequences first: a table's column may take its default from one.
  for (const auto& table : contents.tables) {
    if (table.kind != TTableKind::Sequence) continue;
    Create(run, table.definition);
    if (!table.sequenceState.empty()) run(table.sequenceState);
  }
  std::vector<const TTableContents*> tables;
  for (const auto& table : contents.tables) {
    if (table.kind != TTableKind::Table) continue;
    if (loadRows) {
      tables.push_back(&table);
      continue;
    }
    MakeTable(run, table, place, progress);
  }
  if (loadRows) loadRows(tables, place);
  // Views may call functions, and triggers and events may call any routine.
  for (const auto& routine : contents.routines) Create(run, routine);
  for (const auto* view : ViewsInDependencyOrder(contents.tables)) Create(run, view->definition);
  // Triggers come after the rows, which the server must not change as they load.
  for (const auto& table : contents.tables)
    for (const auto& trigger : table.triggers) Create(run, trigger);
  for (const auto& event : contents.events) Create(run, event);
  for (const auto& check : checksOff) run(CheckStatement(check, true));
  // The server's own files are flushed where it read them; a login without the RELOAD privilege
  // may not flush, and the program's way has nothing to flush.
  if (place.dataFilesBy == TDataFilesBy::Server) run("FLUSH TABLES");
  for (const char* statement : {"UNLOCK TABLES", "COMMIT"}) run(statement);
}

std::string PreviousDatabaseFolder(const std::string& source, const std::string& db) {
  const std::filesystem::path parent = platform::NativePath(RemoveTrailingSeparator(source)).parent_path();
  const std::string base = platform::NameOfPath(parent / platform::NativePath(FileStemOfName(db) + "-before-restore"));
  std::string folder = base;
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(platform::NativePath(folder))); ++n)
    folder = base + "-" + std::to_string(n);
  return folder + kPathSeparator;
}

TRunExact TExportLayout::Runner() {
  return [this](const std::string& statement) { return transact_.ExecExact(statement); };
}

std::string TExportLayout::SessionSettings() {
  const TDbResult now = transact_.ExecExact(
      "SELECT @@sql_mode, @@character_set_client, IFNULL(@@character_set_results, 'NULL'), "
      "@@collation_connection, @@time_zone");
  const auto& v = now.rows.at(0);
  return "SET sql_mode = " + QuoteText(v.at(0)) + ", character_set_client = " + v.at(1) +
         ", character_set_results = " + v.at(2) + ", collation_connection = " + v.at(3) +
         ", time_zone = " + QuoteText(v.at(4));
}

void TExportLayout::SendQuietly(const std::vector<std::string>& statements) {
  for (const auto& statement : statements) {
    try {
      transact_.ExecExact(statement);
    } catch (const std::exception&) {
      // The connection may be gone; closing it ends the locks and the transaction as well.
    }
  }
}

std::optional<TListedTables> TExportLayout::ListedTables(const std::string& db) {
  TDbResult listed;
  try {
    listed = transact_.ExecExact("SHOW FULL TABLES FROM " + QuoteName(db));
  } catch (const EDatabaseError& failure) {
    // A server that cannot be reached says nothing about the database.
    ui_.ShowMessage(failure.FromClientLibrary() ? FailureText(failure, kBackupSuffix)
                                                : "Database" + db + " does not exist.");
    return std::nullopt;
  }
  TListedTables tables;
  for (const auto& row : listed.rows) {
    if (auto problem = FileStemProblem(row.at(0))) {
      ui_.ShowMessage(*problem);
      return std::nullopt;
    }
    tables.emplace_back(row.at(0), row.at(1));
  }
  return tables;
}

std::uint64_t TExportLayout::EstimatedRows(const std::string& db) {
  const TDbResult estimate = transact_.ExecExact(
      "SELECT IFNULL(SUM(TABLE_ROWS), 0) FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + NameAsText(db) +
      " AND TABLE_TYPE = 'BASE TABLE'");
  return estimate.rows.empty() || estimate.rows[0].empty() ? 0 : std::stoull("0" + estimate.rows[0][0]);
}

TDatabaseContents TExportLayout::Export(const std::string& db, const TListedTables& listed,
                                        const TBackupPlace& place, TProgressCounter& progress) {
  const TRunExact run = Runner();
  std::string locks;
  std::size_t baseTables = 0;
  for (const auto& table : listed) {
    if (IsLocked(table)) locks += (locks.empty() ? "" : ",") + QuoteName(table.first) + " READ";
    baseTables += table.second == "BASE TABLE";
  }
  progress.AddToTotals(baseTables, EstimatedRows(db));
  progress.Report();
  TDatabaseContents contents;
  try {
    // Where the server writes the files, the tables are flushed first, before they are locked: a
    // server refuses FLUSH TABLES while it holds READ locks of this connection. The program reads
    // the rows through the server and needs no flush, which a login without the RELOAD privilege
    // may not send. Everything but the views is read under the same locks as the rows; the views
    // before them, as they hold no rows and the server refuses to lock one whose definer is gone.
    for (const auto& statement : std::vector<std::string>{"BEGIN", "USE " + QuoteName(db)}) run(statement);
    if (place.dataFilesBy == TDataFilesBy::Server) run("FLUSH TABLES");
    auto views = ReadViews(run, listed);
    if (!locks.empty()) run("LOCK TABLES " + locks);
    contents = ListDatabaseContents(run, listed);
    const auto unlock = [&] {
      if (!locks.empty()) run("UNLOCK TABLES");
    };
    if (connections_ > 1) {
      // The further connections start from the session's settings as they stand now, and read
      // rows while this one reads the definitions.
      WriteRowsOnConnections(transact_, {connections_, rowsPerPiece_}, {SessionSettings()}, contents.tables, place,
                             progress, db, [&] { ReadDefinitions(run, contents); }, unlock);
    } else {
      ReadDefinitions(run, contents);
      WriteTableRows(transact_, contents.tables, place, &progress);
      unlock();
    }
    std::move(views.begin(), views.end(), std::back_inserter(contents.tables));
    run("COMMIT");
  } catch (...) {
    SendQuietly({"UNLOCK TABLES", "COMMIT"});
    throw;
  }
  // The definition files are written once every data file is, so that a refused second backup
  // into the same folder leaves the first one's files as they were.
  for (const auto& table : contents.tables) WriteFile(place.folder + table.fileStem + ".sql", TableFileText(table));
  WriteFile(place.folder + kDatabaseFileName, DatabaseFileText(db, contents));
  return contents;
}

bool TExportLayout::BackupDB(const std::string& db, const std::string& target) {
  std::string session;
  bool written = false;
  bool stopped = false;
  try {
    session = SessionSettings();
    transact_.ExecExact(kBackupCharacterSet);
    if (const auto listed = ListedTables(db); listed && !listed->empty()) {
      TProgressCounter progress(ui_, "Backup", db);
      Export(db, *listed, PlaceOf(target), progress);
      written = true;
    }
  } catch (const TOperationStopped&) {
    stopped = true;
  } catch (const std::exception& failure) {
    ui_.ShowMessage(FailureText(failure, kBackupSuffix));
  }
  if (!session.empty()) SendQuietly({session});
  if (stopped) throw TOperationStopped();
  return written;
}

std::optional<TDatabaseContents> TExportLayout::ReadBackup(const std::string& db, const std::string& source,
                                                           const std::vector<std::string>& fileNames) {
  TDatabaseContents contents;
  for (const auto& fileName : fileNames) {
    const std::string stem = TableNameOfFile(fileName);
    const std::string definitionFile = source + stem + ".sql";
    const auto text = ReadFileText(definitionFile);
    if (!text) {
      ui_.ShowMessage("The definition file " + definitionFile + " is missing or cannot be read" + LeftAlone(db));
      return std::nullopt;
    }
    try {
      contents.tables.push_back(ReadTableFile(*text, NameOfFileStem(stem), stem));
    } catch (const TBackupFileProblem& problem) {
      ui_.ShowMessage("The definition file " + definitionFile + " cannot be restored: " + problem.what() +
                      LeftAlone(db));
      return std::nullopt;
    }
    const std::string dataFile = source + DataFileName(contents.tables.back());
    if (contents.tables.back().kind == TTableKind::Table && !IsReadableFile(dataFile)) {
      ui_.ShowMessage("The data file " + dataFile + " is missing or cannot be read" + LeftAlone(db));
      return std::nullopt;
    }
  }
  // A backup of an older version has no file of the database: its tables and views are all.
  const std::string databaseFile = source + kDatabaseFileName;
  if (std::filesystem::exists(platform::NativePath(databaseFile))) {
    const auto text = ReadFileText(databaseFile);
    try {
      if (!text) throw TBackupFileProblem("it cannot be read");
      ReadDatabaseFile(*text, contents);
    } catch (const TBackupFileProblem& problem) {
      ui_.ShowMessage("The database file " + databaseFile + " cannot be restored: " + problem.what() + LeftAlone(db));
      return std::nullopt;
    }
  }
  return contents;
}

bool TExportLayout::ServerTakesDataFiles(const std::string& db, const TDatabaseContents& contents,
                                         const std::string& source) {
  if (dataFilesBy_ == TDataFilesBy::Server) return ServerReadsDataFiles(db, contents, source);
  try {
    if (ServerTakesLocalFiles(transact_)) return true;
  } catch (const std::exception& failure) {
    ui_.ShowMessage(FailureText(failure, kRestoreSuffix));
    return false;
  }
  ui_.ShowMessage(LocalFilesRefusal(db));
  return false;
}

bool TExportLayout::ServerReadsDataFiles(const std::string& db, const TDatabaseContents& contents,
                                         const std::string& source) {
  // The server reads the data files itself: without the FILE privilege, outside the folders that
  // secure_file_priv allows, or behind a folder its account cannot pass, the restore would fail
  // only after dropping the database. The smallest data file tells beforehand; one too large to
  // read whole in a query is left to the restore itself.
  constexpr std::uintmax_t kLargestProbe = 1 << 20;
  std::optional<std::pair<std::uintmax_t, std::string>> smallest;
  for (const auto& table : contents.tables) {
    if (table.kind != TTableKind::Table) continue;
    std::error_code ignored;
    const std::uintmax_t size = std::filesystem::file_size(platform::NativePath(source + DataFileName(table)), ignored);
    if (!smallest || size < smallest->first) smallest = {size, DataFileName(table)};
  }
  if (!smallest || smallest->first > kLargestProbe) return true;
  try {
    const TDbResult read =
        transact_.ExecExact("SELECT LOAD_FILE(" + QuoteText(SqlFolderPath(source) + smallest->second) + ") IS NOT NULL");
    if (read.rows.size() == 1 && read.rows[0].at(0) == "1") return true;
  } catch (const std::exception& failure) {
    ui_.ShowMessage(FailureText(failure, kRestoreSuffix));
    return false;
  }
  ui_.ShowMessage("The server cannot read the backup files in " + source +
                  " (it needs the FILE privilege, a secure_file_priv that allows the folder, and access to the folder "
                  "for its own account)" + LeftAlone(db));
  return false;
}

bool TExportLayout::DatabaseExists(const std::string& db) {
  for (const auto& row : transact_.ExecExact("SHOW DATABASES").rows)
    if (!row.empty() && row[0] == db) return true;
  return false;
}

std::string TExportLayout::PutBack(const std::string& db, bool existed, const std::optional<TDatabaseContents>& copy,
                                   const std::string& copyFolder, const std::vector<std::string>& checksOff,
                                   const TRowsLoader& loadRows) {
  std::vector<std::string> end;
  for (const auto& check : checksOff) end.push_back(CheckStatement(check, true));
  end.push_back("COMMIT");
  SendQuietly(end);
  if (!existed) {
    SendQuietly({"DROP DATABASE IF EXISTS " + QuoteName(db)});
    return " The database " + db + " did not exist before the restore and was removed again.";
  }
  if (!copy) return " No copy of the database " + db + " was kept, so it holds what the restore made of it.";
  try {
    LoadDatabase(Runner(), db, *copy, PlaceOf(copyFolder), checksOff, nullptr, loadRows);
  } catch (const std::exception& failure) {
    SendQuietly(end);
    return " Putting the database " + db + " back failed too (" + FailureText(failure) +
           "): its copy stays in " + copyFolder + ", from which it can be restored.";
  }
  DeleteFolder(RemoveTrailingSeparator(copyFolder));
  return " The database " + db + " was put back as it was before the restore.";
}

TRowsLoader TExportLayout::RowsLoader(const std::string& db, const std::string& session,
                                      const std::vector<std::string>& checksOff, TProgressCounter* progress) {
  if (connections_ <= 1) return {};
  TLoadCrew crew{connections_, {session, kBackupCharacterSet, "USE " + QuoteName(db)}, {}};
  for (const auto& check : checksOff) crew.setup.push_back(CheckStatement(check, false));
  if (progress) crew.watcher = CountingSentRows(*progress);
  return [this, crew, progress](const std::vector<const TTableContents*>& tables, const TBackupPlace& place) {
    LoadTablesOnConnections(transact_, crew, tables, place, progress,
                            [&](const TRunExact& run, const TTableContents& table) { MakeTable(run, table, place, progress); });
  };
}

bool TExportLayout::RestoreDB(const std::string& db, const std::string& source,
                              const std::vector<std::string>& fileNames, bool keepPrevious) {
  const auto contents = ReadBackup(db, source, fileNames);
  if (!contents || !ServerTakesDataFiles(db, *contents, source)) return false;

  const auto checksOff = ChecksOffDuringLoad(transact_.ServerVersion());
  std::string session;
  bool restored = false;
  TProgressCounter progress(ui_, "Restore", db);
  // The rows the backup holds, counted in its data files: the estimate of a restore.
  std::uint64_t rowsInFiles = 0;
  std::size_t tablesInFiles = 0;
  for (const auto& table : contents->tables) {
    if (table.kind != TTableKind::Table) continue;
    rowsInFiles += CountDataFileRows(source + DataFileName(table));
    ++tablesInFiles;
  }
  progress.AddToTotals(tablesInFiles, rowsInFiles);
  progress.Report();
  try {
    session = SessionSettings();
    transact_.ExecExact(kBackupCharacterSet);
    const bool existed = DatabaseExists(db);
    std::optional<TDatabaseContents> copy;
    std::string copyFolder;
    if (existed && keepPrevious) {
      // The copy is taken in the backup's own layout, and its own way.
      copyFolder = PreviousDatabaseFolder(source, db);
      try {
        // Made new and private: a folder of that name that appeared meanwhile is never adopted.
        CreateNewPrivateFolder(RemoveTrailingSeparator(copyFolder));
        if (dataFilesBy_ == TDataFilesBy::Server && !shareWithServer_(copyFolder))
          throw Failure("EFileUtilsError", "Unable to open " + copyFolder + " to the server's account");
        const TDbResult listed = transact_.ExecExact("SHOW FULL TABLES FROM " + QuoteName(db));
        TListedTables tables;
        for (const auto& row : listed.rows) tables.emplace_back(row.at(0), row.at(1));
        copy = Export(db, tables, PlaceOf(copyFolder), progress);
      } catch (const TOperationStopped&) {
        DeleteFolder(RemoveTrailingSeparator(copyFolder));
        ui_.ShowMessage(StoppedRestore(db) + LeftAlone(db));
        SendQuietly({session});
        return false;
      } catch (const std::exception& failure) {
        DeleteFolder(RemoveTrailingSeparator(copyFolder));
        ui_.ShowMessage("No copy of the database " + db + " could be kept before the restore (" +
                        FailureText(failure) + "), so nothing was restored" + LeftAlone(db));
        SendQuietly({session});
        return false;
      }
    }
    // Putting the database back counts nothing and cannot be stopped.
    const TRowsLoader putBackRows = RowsLoader(db, session, checksOff, nullptr);
    try {
      {
        const TWatchingLocalFiles counting(transact_, CountingSentRows(progress));
        LoadDatabase(Runner(), db, *contents, PlaceOf(source), checksOff, &progress,
                     RowsLoader(db, session, checksOff, &progress));
      }
      restored = true;
      if (copy) DeleteFolder(RemoveTrailingSeparator(copyFolder));
    } catch (const TOperationStopped&) {
      ui_.ShowMessage(StoppedRestore(db) + "." + PutBack(db, existed, copy, copyFolder, checksOff, putBackRows));
    } catch (const std::exception& failure) {
      const std::string outcome = PutBack(db, existed, copy, copyFolder, checksOff, putBackRows);
      ui_.ShowMessage(FailureText(failure, kRestoreSuffix) + "." + outcome);
    }
  } catch (const std::exception& failure) {
    ui_.ShowMessage(FailureText(failure, kRestoreSuffix) + LeftAlone(db));
  }
  if (!session.empty()) SendQuietly({session});
  return restored;
}

}  // namespace sorvane
