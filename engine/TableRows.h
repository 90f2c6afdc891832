// Where a table's rows go in a backup of the export layout and how they come back: the one place
// that writes a table's data file and the one that loads it, in either way: the program carrying
// the rows over its connection (the default), or the server writing and reading the files itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DatabaseContents.h"
#include "engine/ProgramDataFiles.h"
#include "engine/ProgressCounter.h"
#include "sql/DbTransact.h"

namespace sorvane {

// The folder of a backup (native form, ending in a separator) and who writes and reads its data
// files there.
struct TBackupPlace {
  std::string folder;
  TDataFilesBy dataFilesBy = kDefaultDataFilesBy;
};

// The data file's name for a table: its file stem and ".txt", as mariadb-import expects.
std::string DataFileName(const TTableContents& table);

// False when a table's definition cannot hold an INET4, INET6 or UUID column: it names none of
// those types, in any case.
bool MayHaveTextTypedColumns(std::string_view create);

// Writes the rows of every base table into its data file (tab-separated, every value's bytes as
// stored), naming the columns so that INVISIBLE ones are kept. Counts the tables and rows in
// progress, where given (which raises TOperationStopped once a stop was asked for).
void WriteTableRows(TDbTransact& transact, const std::vector<TTableContents>& tables, const TBackupPlace& place,
                    TProgressCounter* progress = nullptr);
// The same for one base table, on a connection that reads stored bytes where the program carries
// the rows (see ReadingStoredBytes).
void WriteRowsOfTable(TDbTransact& transact, const TTableContents& table, const TBackupPlace& place,
                      TProgressCounter* progress);
// The rows of the table that meet condition, written by the program into the file at path as into
// a data file; counts the rows in progress, where given.
void WriteRowsOfRange(TDbTransact& transact, const TTableContents& table, const std::string& condition,
                      const std::string& path, TProgressCounter* progress);
// Loads the data file into the table just created; its columns as the file names them (every
// visible column for an older backup). Counts the table in progress, where given, and the rows
// the server read; the rows the program sends are counted as they go, by CountingSentRows.
void LoadTableRows(const TRunExact& run, const TTableContents& table, const TBackupPlace& place,
                   TProgressCounter* progress = nullptr);

// For the connection's LocalFileWatcher while a restore sends data files: counts their rows in
// progress as they go, and breaks the sending off once a stop was asked for.
TLocalFileWatcher CountingSentRows(TProgressCounter& progress);

}  // namespace sorvane
