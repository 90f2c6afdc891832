// The export layout of servers from version 5.5 on, which no longer write table files: per table
// a definition file TABLE.sql written by the program and a data file TABLE.txt written by the
// server with SELECT … INTO OUTFILE, as the MySQL tools' "tab" mode lays them out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sql/ClientLink.h"

namespace sorvane {

inline constexpr unsigned long kFirstServerWithoutTableFiles = 50500;
// MariaDB 10.11 loads an empty InnoDB table in bulk when both key checks are off, building its
// indexes from sorted entries and still refusing duplicate keys (at the commit). MySQL's numbers
// stay below this one.
inline constexpr unsigned long kFirstServerWithBulkLoad = 101100;

struct TTableDefinition {
  std::string table;
  std::string definition;  // as SHOW CREATE TABLE gives it, without a ";"
  bool isView = false;
};

// True for a CREATE … VIEW statement, whatever algorithm, definer and security it names.
bool IsViewDefinition(std::string_view definition);

// True when the definition creates the table or view of that name, written in backquotes as
// SHOW CREATE TABLE writes it; a definition file read back must do that and nothing else.
bool DefinitionCreates(std::string_view definition, std::string_view table);

// The definition that SHOW CREATE TABLE answered with (its second column), or nothing.
std::optional<std::string> DefinitionInResult(const TDbResult& result);

// The definition file's text: the definition, ";" and a line break; and back again.
std::string DefinitionFileText(std::string_view definition);
std::string DefinitionOfFileText(std::string_view fileText);

// Why a definition would not reach the server unchanged through the batch runner (a comment,
// an inner ";", a line break inside a quoted text, blanks inside a quoted name), or nothing.
std::optional<std::string> DefinitionBatchProblem(std::string_view definition);

// The first part of the backup: the tables locked, then each definition asked for.
std::vector<std::string> ExportLockLines(const std::string& db, const std::string& lockText,
                                         const std::vector<std::string>& tables);
// The second part: each base table's rows into the folder (its SQL form, ending in "/").
std::vector<std::string> ExportDataLines(const std::vector<TTableDefinition>& definitions,
                                         const std::string& sqlFolder);
// The session checks ("FOREIGN_KEY_CHECKS", …) a restore on that server turns off while it loads.
// Unique checks stay on where turning them off could let a damaged data file load duplicates.
std::vector<std::string> ChecksOffDuringLoad(unsigned long serverVersion);
// "SET FOREIGN_KEY_CHECKS=1" and the like, without the batch's ";".
std::string CheckStatement(const std::string& check, bool on);

// The restore: the database made anew, the tables with their rows, then the views.
std::vector<std::string> ExportRestoreLines(const std::string& db, const std::vector<TTableDefinition>& definitions,
                                            const std::string& sqlFolder, const std::vector<std::string>& checksOff);

}  // namespace sorvane
