// The program carrying a backup's rows itself: it reads each table over its connection and writes
// the data files on this computer, and a restore sends them back with LOAD DATA LOCAL. The server
// then needs no FILE privilege and no way into the backup's folders. The other way, the server
// writing and reading the files in folders it shares with the program, stays as a choice.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/DatabaseContents.h"
#include "engine/ProgressCounter.h"
#include "sql/DbTransact.h"

namespace sorvane {

enum class TDataFilesBy { Program, Server };

inline constexpr TDataFilesBy kDefaultDataFilesBy = TDataFilesBy::Program;
// The names as the settings file (DataFiles) and sorvane-tool (--data-files) take them.
inline constexpr char kDataFilesByNames[] = "program or server";

// The way of that name, without regard to case; the empty text is the default way.
std::optional<TDataFilesBy> DataFilesByNamed(std::string_view name);

// Turns the server's conversion of result texts off for the rest of the session.
inline constexpr char kResultsAsStored[] = "SET character_set_results = binary";

// Runs work with the server's conversion of result texts to the connection's character set
// turned off, so that rows read arrive as the stored bytes, as the server's own data files hold
// them. The connection's setting is put back afterwards, also after a failure of work, which is
// then passed on.
void ReadingStoredBytes(TDbTransact& transact, const std::function<void()>& work);

// Writes the rows that the statement reads into the data file at path, one row in memory at a time,
// counting them in tally where given.
void WriteDataFile(TDbTransact& transact, const std::string& rowsStatement, const std::string& path,
                   TRowTally* tally = nullptr);

// Runs a LOAD DATA LOCAL statement, which has the SQL layer send the file it names when the
// server asks for it. A load from this computer cannot be stopped by the server halfway, so the
// server takes it as LOAD DATA … IGNORE: a repeated key or a value that does not fit skips or
// changes the row with a warning only. Raises, with the first such warning's message, where the
// server's own load would have failed.
void LoadDataFileLocally(const TRunExact& run, const std::string& loadStatement);
// The message of the first warning (SHOW WARNINGS's rows) that stands for a row not loaded as it
// stands in the file, or nothing.
std::optional<std::string> LoadRefusal(const TDbResult& warnings);

// True when the server takes data files from the program (its local_infile is on).
bool ServerTakesLocalFiles(TDbTransact& transact);
// Why a restore of the database was not started on a server that does not.
std::string LocalFilesRefusal(const std::string& db);

}  // namespace sorvane
