// Backup and restore of servers from version 5.5 on, which no longer write table files: per table
// a definition file TABLE.sql written by the program and a data file TABLE.txt written by the
// server (the MySQL tools' "tab" layout), and one file of the database itself. A restore is all
// or nothing: every file is read and checked before anything is dropped, and a restore that fails
// afterwards puts the previous database back from a copy taken in the same layout.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/DatabaseContents.h"
#include "engine/EngineUi.h"
#include "engine/ParallelExport.h"
#include "engine/ProgressCounter.h"
#include "engine/TableRows.h"
#include "sql/DbTransact.h"

namespace sorvane {

inline constexpr unsigned long kFirstServerWithoutTableFiles = 50500;
// MariaDB 10.11 loads an empty InnoDB table in bulk when both key checks are off, building its
// indexes from sorted entries and still refusing duplicate keys (at the commit). MySQL's numbers
// stay below this one.
inline constexpr unsigned long kFirstServerWithBulkLoad = 101100;

// The session checks ("FOREIGN_KEY_CHECKS", …) a restore on that server turns off while it loads.
// Unique checks stay on where turning them off could let a damaged data file load duplicates.
std::vector<std::string> ChecksOffDuringLoad(unsigned long serverVersion);
// "SET FOREIGN_KEY_CHECKS=1" and the like.
std::string CheckStatement(const std::string& check, bool on);

// Makes the tables given and loads their rows.
using TRowsLoader = std::function<void(const std::vector<const TTableContents*>& tables, const TBackupPlace& place)>;

// Makes the database anew from what a backup holds: tables with their rows, sequences, routines,
// views in dependency order, triggers, events. Every statement goes through run. Each table's rows
// are loaded right after it is made; with loadRows, that makes and loads the tables instead, once
// the sequences are made. Counts the tables and rows in progress, where given, which raises
// TOperationStopped between tables once a stop was asked for.
void LoadDatabase(const TRunExact& run, const std::string& db, const TDatabaseContents& contents,
                  const TBackupPlace& place, const std::vector<std::string>& checksOff,
                  TProgressCounter* progress = nullptr, const TRowsLoader& loadRows = {});

// The folder next to the backup that a restore keeps the previous database in, until it is done.
std::string PreviousDatabaseFolder(const std::string& source, const std::string& db);

class TExportLayout {
 public:
  // shareWithServer opens a folder the program made to the server's account alone.
  TExportLayout(TDbTransact& transact, IEngineUi& ui, std::function<bool(const std::string&)> shareWithServer)
      : transact_(transact), ui_(ui), shareWithServer_(std::move(shareWithServer)) {}

  // Who writes and reads the data files of the backups and restores that follow.
  void SetDataFilesBy(TDataFilesBy dataFilesBy) { dataFilesBy_ = dataFilesBy; }
  // How many connections carry the rows (1: the main session's alone).
  void SetConnections(unsigned connections) { connections_ = connections; }
  // From how many estimated rows per connection a backup reads a table in pieces.
  void SetRowsPerPiece(std::uint64_t rows) { rowsPerPiece_ = rows; }

  // Backs up the database into target (native form, ending in a separator), which exists and,
  // where the server writes the data files, is open to it. Shows its own failures; false after one, or for a database without tables.
  // Reports its progress; a stop asked for leaves as TOperationStopped, what was written left to
  // the caller to remove.
  bool BackupDB(const std::string& db, const std::string& target);
  // Restores the database from the files of source (native form, ending in a separator) named by
  // fileNames. With keepPrevious, an existing database is copied first and put back on failure
  // and when a stop is asked for; reports its progress.
  bool RestoreDB(const std::string& db, const std::string& source, const std::vector<std::string>& fileNames,
                 bool keepPrevious);

 private:
  TRunExact Runner();
  // The session's settings as a SET statement, to put them back after the operation.
  std::string SessionSettings();
  void SendQuietly(const std::vector<std::string>& statements);
  // The tables and views of the database (name, Table_type), or nothing after a message.
  std::optional<TListedTables> ListedTables(const std::string& db);
  // Writes the backup, counting its tables and rows in progress; a failure leaves as an exception
  // after the locks are released.
  TDatabaseContents Export(const std::string& db, const TListedTables& listed, const TBackupPlace& place,
                           TProgressCounter& progress);
  // The rows the server estimates the base tables of the database to hold, read once.
  std::uint64_t EstimatedRows(const std::string& db);
  // Every file read and checked; nothing after a message.
  std::optional<TDatabaseContents> ReadBackup(const std::string& db, const std::string& source,
                                              const std::vector<std::string>& fileNames);
  // False, after a message, when the server cannot take the backup's data files in this way.
  bool ServerTakesDataFiles(const std::string& db, const TDatabaseContents& contents, const std::string& source);
  bool ServerReadsDataFiles(const std::string& db, const TDatabaseContents& contents, const std::string& source);
  bool DatabaseExists(const std::string& db);
  // A failed load ended: the previous database back from its copy, or gone when there was none.
  std::string PutBack(const std::string& db, bool existed, const std::optional<TDatabaseContents>& copy,
                      const std::string& copyFolder, const std::vector<std::string>& checksOff,
                      const TRowsLoader& loadRows);
  // Makes a restore's tables and loads their rows on the connections set, each further one given
  // the session's settings first; nothing with one connection.
  // Counts in progress, where given.
  TRowsLoader RowsLoader(const std::string& db, const std::string& session, const std::vector<std::string>& checksOff,
                         TProgressCounter* progress);

  TBackupPlace PlaceOf(const std::string& folder) const { return {folder, dataFilesBy_}; }

  TDbTransact& transact_;
  IEngineUi& ui_;
  TDataFilesBy dataFilesBy_ = kDefaultDataFilesBy;
  unsigned connections_ = 1;
  std::uint64_t rowsPerPiece_ = kDefaultRowsPerPiece;
  std::function<bool(const std::string&)> shareWithServer_;
};

}  // namespace sorvane
