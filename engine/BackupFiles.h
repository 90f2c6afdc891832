// How what a database holds is written to the files of a backup in the export layout, and read
// back and checked before a restore sends anything. Every file replays with `mariadb DB < FILE`:
// a table's file holds its CREATE and then its triggers between DELIMITER lines; the database's
// file holds its character set, routines and events.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/DatabaseContents.h"

namespace sorvane {

// Why a file of a backup cannot be restored; the message names what is wrong with it.
class TBackupFileProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The line of a table's file that names the columns of its data file, for mariadb-import's
// --columns and for the restore.
inline constexpr char kDataColumnsLine[] = "-- Columns of the data file: ";

std::string TableFileText(const TTableContents& table);
std::string DatabaseFileText(const std::string& db, const TDatabaseContents& contents);

// A table's file read back. It must create the table of its name, as the backup wrote it, and
// hold nothing but that table's statements (a definition file of an older backup holds only its
// CREATE). Raises TBackupFileProblem.
TTableContents ReadTableFile(std::string_view text, const std::string& table, const std::string& fileStem);
// The database's file read back into the database part of contents (character set, routines,
// events). Raises TBackupFileProblem.
void ReadDatabaseFile(std::string_view text, TDatabaseContents& contents);

}  // namespace sorvane
