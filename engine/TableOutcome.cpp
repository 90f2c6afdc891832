// The per-table outcome rows that BACKUP, RESTORE, REPAIR and OPTIMIZE TABLE answer with.
#include "engine/TableOutcome.h"

#include <algorithm>
#include <optional>
#include <cctype>

#include "engine/BatchConventions.h"
#include "sql/DatabaseError.h"

namespace sorvane {

namespace {

// Lengths are compared first so that std::equal never reads past b; tolower works on unsigned
// char, so bytes outside ASCII must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The first column whose name matches in any letter case, e.g. "TABLE" for "Table".
std::optional<std::size_t> ColumnIndex(const TDbResult& result, std::string_view name) {
  for (std::size_t i = 0; i < result.columns.size(); ++i)
    if (SameLetters(result.columns[i], name)) return i;
  return std::nullopt;
}

// Where the rows hold the table, the kind of message and its text; nothing in a result of other columns.
struct TOutcomeColumns {
  std::size_t table, type, text;
};

// All three columns must be present: if any is missing, both callers return an empty list.
std::optional<TOutcomeColumns> OutcomeColumns(const TDbResult& result) {
  const auto table = ColumnIndex(result, "Table");
  const auto type = ColumnIndex(result, "Msg_type");
  const auto text = ColumnIndex(result, "Msg_text");
  if (!table || !type || !text) return std::nullopt;
  return TOutcomeColumns{*table, *type, *text};
}

}  // namespace

std::vector<TTableOutcome> FailedTables(const TDbResult& result) {
  std::vector<TTableOutcome> failures;
  const auto columns = OutcomeColumns(result);
  if (!columns) return failures;
  // row.at throws std::out_of_range when a row is shorter than a found column index.
  for (const auto& row : result.rows) {
    if (SameLetters(row.at(columns->type), "error")) failures.push_back({row.at(columns->table), row.at(columns->text)});
  }
  return failures;
}

std::vector<TTableReport> TableReports(const TDbResult& result) {
  std::vector<TTableReport> reports;
  const auto columns = OutcomeColumns(result);
  if (!columns) return reports;
  for (const auto& row : result.rows) {
    const std::string& table = row.at(columns->table);
    // A linear search over the reports found so far keeps them in first-seen order.
    auto report = std::find_if(reports.begin(), reports.end(), [&table](const TTableReport& r) { return r.table == table; });
    // The table is added before its type is looked at, so a table with only status rows still
    // appears, with no remarks.
    if (report == reports.end()) report = reports.insert(reports.end(), {table, {}});
    if (!SameLetters(row.at(columns->type), "status")) report->remarks.push_back(row.at(columns->text));
  }
  return reports;
}

std::string TableFailuresText(const std::vector<TTableOutcome>& failures, TFailureForm form,
                              std::string_view suffix) {
  std::string text;
  for (const auto& failure : failures) {
    // Lines are joined by "\r\n" with none after the last; no failures give an empty text.
    if (!text.empty()) text += "\r\n";
    const std::string message = failure.table + ": " + failure.message;
    // For KindAndSuffix the line goes through FailureText as an EDatabaseError, with the suffix
    // passed along.
    text += form == TFailureForm::KindAndSuffix ? FailureText(EDatabaseError(message), suffix) : message;
  }
  return text;
}

}  // namespace sorvane
