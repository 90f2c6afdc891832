// The per-table outcome rows that BACKUP, RESTORE, REPAIR and OPTIMIZE TABLE answer with.
#include "engine/TableOutcome.h"

#include <algorithm>
#include <optional>
#include <cctype>

#include "engine/BatchConventions.h"
#include "sql/DatabaseError.h"

namespace sorvane {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::size_t> ColumnIndex(const TDbResult& result, std::string_view name) {
  for (std::size_t i = 0; i < result.columns.size(); ++i)
    if (SameLetters(result.columns[i], name)) return i;
  return std::nullopt;
}

}  // namespace

std::vector<TTableOutcome> FailedTables(const TDbResult& result) {
  const auto table = ColumnIndex(result, "Table");
  const auto type = ColumnIndex(result, "Msg_type");
  const auto text = ColumnIndex(result, "Msg_text");
  std::vector<TTableOutcome> failures;
  if (!table || !type || !text) return failures;
  for (const auto& row : result.rows) {
    if (SameLetters(row.at(*type), "error")) failures.push_back({row.at(*table), row.at(*text)});
  }
  return failures;
}

std::string TableFailuresText(const std::vector<TTableOutcome>& failures, TFailureForm form,
                              std::string_view suffix) {
  std::string text;
  for (const auto& failure : failures) {
    if (!text.empty()) text += "\r\n";
    const std::string message = failure.table + ": " + failure.message;
    text += form == TFailureForm::KindAndSuffix ? FailureText(EDatabaseError(message), suffix) : message;
  }
  return text;
}

}  // namespace sorvane
