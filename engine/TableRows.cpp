// Where a table's rows go in a backup of the export layout and how they come back.
#include "engine/TableRows.h"

#include "engine/BatchConventions.h"
#include "engine/SqlNames.h"

namespace sorvane {

namespace {

std::string RowsStatement(const TTableContents& table) {
  const std::string columns = table.dataColumns ? QuoteNames(*table.dataColumns) : "*";
  return "SELECT " + columns + " FROM " + QuoteName(table.name);
}

std::string DataFileInSql(const TTableContents& table, const TBackupPlace& place) {
  return QuoteText(SqlFolderPath(place.folder) + DataFileName(table));
}

}  // namespace

std::string DataFileName(const TTableContents& table) { return table.fileStem + ".txt"; }

void WriteTableRows(TDbTransact& transact, const std::vector<TTableContents>& tables, const TBackupPlace& place) {
  if (place.dataFilesBy == TDataFilesBy::Server) {
    for (const auto& table : tables)
      if (table.kind == TTableKind::Table)
        transact.ExecExact(RowsStatement(table) + " INTO OUTFILE " + DataFileInSql(table, place) +
                           " CHARACTER SET binary");
    return;
  }
  ReadingStoredBytes(transact, [&] {
    for (const auto& table : tables)
      if (table.kind == TTableKind::Table)
        WriteDataFile(transact, RowsStatement(table), place.folder + DataFileName(table));
  });
}

void LoadTableRows(const TRunExact& run, const TTableContents& table, const TBackupPlace& place) {
  const std::string columns = table.dataColumns ? " (" + QuoteNames(*table.dataColumns) + ")" : "";
  const std::string into = " INTO TABLE " + QuoteName(table.name) + " CHARACTER SET binary" + columns;
  if (place.dataFilesBy == TDataFilesBy::Server) {
    run("LOAD DATA INFILE " + DataFileInSql(table, place) + into);
  } else {
    LoadDataFileLocally(run, "LOAD DATA LOCAL INFILE " + DataFileInSql(table, place) + into);
  }
}

}  // namespace sorvane
