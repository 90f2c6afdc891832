// The per-table outcome rows that BACKUP, RESTORE, REPAIR and OPTIMIZE TABLE answer with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sql/ClientLink.h"

namespace sorvane {

// A table that the server reported as failed, with the server's own words.
struct TTableOutcome {
  std::string table;
  std::string message;
};

// The rows (Table, Op, Msg_type, Msg_text) whose Msg_type is "error", in any letter case.
// Notes, warnings and status rows are not failures; a result of other columns has none.
std::vector<TTableOutcome> FailedTables(const TDbResult& result);

// A table the rows name, with what the server said of it beyond its status ("OK" and the like):
// its notes, warnings and errors, in the server's words.
struct TTableReport {
  std::string table;
  std::vector<std::string> remarks;
};

// Every table the rows name, once each in the order of its first row.
std::vector<TTableReport> TableReports(const TDbResult& result);

// How an operation shows the failed tables.
enum class TFailureForm {
  KindAndSuffix,  // "EDatabaseError--" + table + ": " + message + suffix, as backup and restore do
  MessageAlone,   // table + ": " + message, as repair and optimize do
};

// One line per failed table, in the order the server reported them.
std::string TableFailuresText(const std::vector<TTableOutcome>& failures, TFailureForm form,
                              std::string_view suffix = {});

}  // namespace sorvane
