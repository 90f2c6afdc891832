// The program carrying a backup's rows itself, over its connection.
#include "engine/ProgramDataFiles.h"

#include <strings.h>

#include "engine/DataFileWriter.h"
#include "sql/DatabaseError.h"

namespace sorvane {

namespace {

// The results' character set as the session had it, kept in a variable of the session.
constexpr char kKeepResultsCharset[] = "SET @sorvane_results_charset = @@character_set_results";
constexpr char kResultsAsBefore[] = "SET character_set_results = @sorvane_results_charset";

}  // namespace

std::optional<TDataFilesBy> DataFilesByNamed(std::string_view name) {
  if (name.empty()) return kDefaultDataFilesBy;
  if (name.size() == 7 && strncasecmp(name.data(), "program", 7) == 0) return TDataFilesBy::Program;
  if (name.size() == 6 && strncasecmp(name.data(), "server", 6) == 0) return TDataFilesBy::Server;
  return std::nullopt;
}

void ReadingStoredBytes(TDbTransact& transact, const std::function<void()>& work) {
  transact.ExecSql(kKeepResultsCharset);
  try {
    transact.ExecSql(kResultsAsStored);
    work();
  } catch (...) {
    try {
      transact.ExecSql(kResultsAsBefore);
    } catch (...) {
      // The failure that ended the reading is the one to tell.
    }
    throw;
  }
  transact.ExecSql(kResultsAsBefore);
}

void WriteDataFile(TDbTransact& transact, const std::string& rowsStatement, const std::string& path,
                   TRowTally* tally) {
  TDataFileWriter writer(path);
  transact.ReadRows(rowsStatement, [&](const TRowView& row) {
    writer.WriteRow(row);
    if (tally) tally->AddRow();
  });
  writer.Close();
  if (tally) tally->Flush();
}

void LoadDataFileLocally(const TRunExact& run, const std::string& loadStatement) {
  if (run(loadStatement).warnings == 0) return;
  if (auto refusal = LoadRefusal(run("SHOW WARNINGS"))) throw EDatabaseError(*refusal);
}

std::optional<std::string> LoadRefusal(const TDbResult& warnings) {
  // The server ignores a value given for a generated column and says so: the data files of an
  // older backup hold those columns, as SELECT * gives them.
  constexpr char kGeneratedColumnValueIgnored[] = "1906";
  for (const auto& row : warnings.rows) {
    if (row.size() < 3 || strcasecmp(row[0].c_str(), "Note") == 0 || row[1] == kGeneratedColumnValueIgnored) continue;
    return row[2];
  }
  return std::nullopt;
}

bool ServerTakesLocalFiles(TDbTransact& transact) {
  transact.ExecSql("SELECT @@local_infile");
  const auto& rows = transact.LastResult().rows;
  return rows.size() == 1 && !rows[0].empty() && rows[0][0] == "1";
}

std::string LocalFilesRefusal(const std::string& db) {
  return "The server does not take data files from the program (its local_infile is OFF), so the database " + db +
         " was left as it was: turn local_infile on at the server, or let the server read the files itself "
         "(DataFiles=server in sorvane.ini, --data-files server for sorvane-tool).";
}

}  // namespace sorvane
