// Where a table's rows go in a backup of the export layout and how they come back.
#include "engine/TableRows.h"

#include "engine/SqlNames.h"

namespace sorvane {

std::string DataFileName(const TTableContents& table) { return table.fileStem + ".txt"; }

void WriteTableRows(const TRunExact& run, const TTableContents& table, const TBackupPlace& place) {
  const std::string columns = table.dataColumns ? QuoteNames(*table.dataColumns) : "*";
  run("SELECT " + columns + " FROM " + QuoteName(table.name) + " INTO OUTFILE " +
      QuoteText(place.sqlFolder + DataFileName(table)) + " CHARACTER SET binary");
}

void LoadTableRows(const TRunExact& run, const TTableContents& table, const TBackupPlace& place) {
  const std::string columns = table.dataColumns ? " (" + QuoteNames(*table.dataColumns) + ")" : "";
  run("LOAD DATA INFILE " + QuoteText(place.sqlFolder + DataFileName(table)) + " INTO TABLE " +
      QuoteName(table.name) + " CHARACTER SET binary" + columns);
}

}  // namespace sorvane
