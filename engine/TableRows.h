// Where a table's rows go in a backup of the export layout and how they come back: the one place
// that writes a table's data file and the one that loads it.
#pragma once

#include <string>

#include "engine/DatabaseContents.h"

namespace sorvane {

// The folder of a backup as the server is told it: "/" separators and a trailing "/".
struct TBackupPlace {
  std::string sqlFolder;
};

// The data file's name for a table: its file stem and ".txt", as mariadb-import expects.
std::string DataFileName(const TTableContents& table);

// The server writes the table's rows into the data file (tab-separated, every value's bytes as
// stored), naming the columns so that INVISIBLE ones are kept.
void WriteTableRows(const TRunExact& run, const TTableContents& table, const TBackupPlace& place);
// The server loads the data file into the table just created; its columns as the file names
// them (every visible column for an older backup).
void LoadTableRows(const TRunExact& run, const TTableContents& table, const TBackupPlace& place);

}  // namespace sorvane
