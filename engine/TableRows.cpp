// Where a table's rows go in a backup of the export layout and how they come back.
#include "engine/TableRows.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/BatchConventions.h"
#include "engine/DataFileWriter.h"
#include "engine/SqlNames.h"
#include "sql/DatabaseError.h"

namespace sorvane {

namespace {

// The column types whose values a data file holds as text and the server stores in a binary form.
constexpr const char* kTextTypedTypes[] = {"inet4", "inet6", "uuid"};

std::string TextTypedTypesInSql() {
  std::string list;
  for (const char* type : kTextTypedTypes) list += (list.empty() ? "" : ", ") + QuoteText(type);
  return list;
}

std::string RowsStatement(const TTableContents& table, const std::string& condition = "") {
  const std::string columns = table.dataColumns ? QuoteNames(*table.dataColumns) : "*";
  return "SELECT " + columns + " FROM " + QuoteName(table.name) + (condition.empty() ? "" : " WHERE " + condition);
}

std::string DataFileInSql(const TTableContents& table, const TBackupPlace& place) {
  return QuoteText(SqlFolderPath(place.folder) + DataFileName(table));
}

// The data file's columns as a load names them. The file holds an INET4, INET6 or UUID value as
// its text, which a load with CHARACTER SET binary would take for the type's binary form and
// refuse: such a column is read into a variable and given its value as text.
std::string LoadedColumns(const TRunExact& run, const TTableContents& table) {
  if (!table.dataColumns) return "";
  // Asked only where the definition names such a type: for a small table the question costs a
  // third as much as making the table.
  const TDbResult textTyped =
      MayHaveTextTypedColumns(table.definition.create)
          ? run("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = " +
                NameAsText(table.name) + " AND DATA_TYPE IN (" + TextTypedTypesInSql() + ")")
          : TDbResult();
  std::string columns;
  std::string conversions;
  for (std::size_t i = 0; i < table.dataColumns->size(); ++i) {
    const std::string& column = (*table.dataColumns)[i];
    const bool asText = std::any_of(textTyped.rows.begin(), textTyped.rows.end(),
                                    [&](const auto& row) { return !row.empty() && row[0] == column; });
    const std::string variable = "@sorvane_column_" + std::to_string(i);
    columns += (i ? "," : "") + (asText ? variable : QuoteName(column));
    if (asText)
      conversions += (conversions.empty() ? " SET " : ", ") + QuoteName(column) + " = CONVERT(" + variable + " USING latin1)";
  }
  return " (" + columns + ")" + conversions;
}

}  // namespace

std::string DataFileName(const TTableContents& table) { return table.fileStem + ".txt"; }

bool MayHaveTextTypedColumns(std::string_view create) {
  std::string lower(create);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(std::begin(kTextTypedTypes), std::end(kTextTypedTypes),
                     [&](const char* type) { return lower.find(type) != std::string::npos; });
}

void WriteTableRows(TDbTransact& transact, const std::vector<TTableContents>& tables, const TBackupPlace& place,
                    TProgressCounter* progress) {
  const auto writeAll = [&] {
    for (const auto& table : tables)
      if (table.kind == TTableKind::Table) WriteRowsOfTable(transact, table, place, progress);
  };
  if (place.dataFilesBy == TDataFilesBy::Server) writeAll();
  else ReadingStoredBytes(transact, writeAll);
}

void WriteRowsOfTable(TDbTransact& transact, const TTableContents& table, const TBackupPlace& place,
                      TProgressCounter* progress) {
  if (progress) progress->StartTable(table.name);
  const std::string path = place.folder + DataFileName(table);
  if (place.dataFilesBy == TDataFilesBy::Server) {
    transact.ExecExact(RowsStatement(table) + " INTO OUTFILE " + DataFileInSql(table, place) + " CHARACTER SET binary");
    // The server wrote the rows in one go; its file tells how many.
    if (progress) progress->AddRows(CountDataFileRows(path));
  } else {
    WriteRowsOfRange(transact, table, "", path, progress);
  }
  if (progress) progress->FinishTable(table.name);
}

void WriteRowsOfRange(TDbTransact& transact, const TTableContents& table, const std::string& condition,
                      const std::string& path, TProgressCounter* progress) {
  TRowTally tally(progress);
  WriteDataFile(transact, RowsStatement(table, condition), path, &tally);
}

void LoadTableRows(const TRunExact& run, const TTableContents& table, const TBackupPlace& place,
                   TProgressCounter* progress) {
  if (progress) progress->StartTable(table.name);
  const std::string into = " INTO TABLE " + QuoteName(table.name) + " CHARACTER SET binary" + LoadedColumns(run, table);
  if (place.dataFilesBy == TDataFilesBy::Server) {
    run("LOAD DATA INFILE " + DataFileInSql(table, place) + into);
    // The server read the rows in one go; the file tells how many.
    if (progress) progress->AddRows(CountDataFileRows(place.folder + DataFileName(table)));
  } else {
    try {
      LoadDataFileLocally(run, "LOAD DATA LOCAL INFILE " + DataFileInSql(table, place) + into);
    } catch (const EDatabaseError&) {
      // A stop asked for breaks the sending of the file off, which fails the statement.
      if (progress) progress->ThrowIfStopped();
      throw;
    }
  }
  if (progress) progress->FinishTable(table.name);
}

TLocalFileWatcher CountingSentRows(TProgressCounter& progress) {
  return [&progress, rows = TDataFileRowCounter()](const char* data, std::size_t size) mutable {
    try {
      progress.AddRows(rows.Count(data, size));
      return true;
    } catch (...) {
      // Nothing may leave through the client library: the sending ends, and with it the statement.
      return false;
    }
  };
}

}  // namespace sorvane
