// The export layout of servers from version 5.5 on: definition files and server-written data files.
#include "engine/ExportLayout.h"

#include <cctype>
#include <regex>

#include "sql/SqlScanner.h"
#include "sql/StatementText.h"
#include "sql/TextLines.h"

namespace sorvane {

namespace {

// The start of a CREATE TABLE or CREATE … VIEW statement, whatever algorithm, definer and security.
constexpr char kCreatePrefix[] =
    R"(^\s*CREATE\s+(OR\s+REPLACE\s+)?(ALGORITHM\s*=\s*\w+\s+)?(DEFINER\s*=\s*\S+\s+)?(SQL\s+SECURITY\s+\w+\s+)?)";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Blanks inside `quoted names` that the statement preparation would fold: any but a single blank.
bool FoldsBlanksInQuotedNames(std::string_view text) {
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == '\'' || quote == '"') {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (quote == '`') {
      if (c == '`') quote = 0;
      else if (IsBlank(c) && (c != ' ' || (i + 1 < text.size() && IsBlank(text[i + 1])))) return true;
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    }
  }
  return false;
}

void AddStatementLines(std::vector<std::string>& lines, const std::string& statement) {
  for (auto& line : SplitLines(statement + ";")) lines.push_back(std::move(line));
}

}  // namespace

bool IsViewDefinition(std::string_view definition) {
  static const std::regex view(std::string(kCreatePrefix) + R"(VIEW\s)", std::regex::icase);
  return std::regex_search(definition.begin(), definition.end(), view);
}

bool DefinitionCreates(std::string_view definition, std::string_view table) {
  static const std::regex created(std::string(kCreatePrefix) + R"((VIEW|TABLE)\s+`([^`]*)`[\s(])", std::regex::icase);
  std::match_results<std::string_view::const_iterator> match;
  return std::regex_search(definition.begin(), definition.end(), match, created) && match[6].str() == table;
}

std::optional<std::string> DefinitionInResult(const TDbResult& result) {
  if (result.columns.size() < 2 || result.rows.size() != 1 || result.rows[0].size() < 2) return std::nullopt;
  return result.rows[0][1];
}

std::string DefinitionFileText(std::string_view definition) { return std::string(definition) + ";\n"; }

std::string DefinitionOfFileText(std::string_view fileText) {
  while (!fileText.empty() && IsBlank(fileText.back())) fileText.remove_suffix(1);
  if (!fileText.empty() && fileText.back() == ';') fileText.remove_suffix(1);
  return std::string(fileText);
}

std::optional<std::string> DefinitionBatchProblem(std::string_view definition) {
  TSqlScanner scanner(JoinLinesCrLf(SplitLines(std::string(definition) + ";")));
  const std::string statement = scanner.ExtractStatement();
  const bool whole = scanner.ExtractStatement().empty() &&
                     PrepareStatementText(statement) == PrepareStatementText(definition);
  if (!whole) return "it holds a comment sign, a \";\" or a line break that the statement runner would change";
  if (FoldsBlanksInQuotedNames(definition)) return "a quoted name in it holds several blanks or a line break";
  return std::nullopt;
}

std::vector<std::string> ExportLockLines(const std::string& db, const std::string& lockText,
                                         const std::vector<std::string>& tables) {
  // The tables are flushed before they are locked: a server refuses FLUSH TABLES while it holds
  // READ locks of this connection.
  std::vector<std::string> lines = {"BEGIN;", "USE " + db + ";", "FLUSH TABLES;", "LOCK TABLES " + lockText + ";"};
  for (const auto& table : tables) lines.push_back("SHOW CREATE TABLE " + table + ";");
  return lines;
}

std::vector<std::string> ExportDataLines(const std::vector<TTableDefinition>& definitions,
                                         const std::string& sqlFolder) {
  std::vector<std::string> lines;
  for (const auto& d : definitions) {
    if (!d.isView)
      lines.push_back("SELECT * FROM " + d.table + " INTO OUTFILE '" + sqlFolder + d.table + ".txt' CHARACTER SET binary;");
  }
  lines.push_back("UNLOCK TABLES;");
  lines.push_back("COMMIT;");
  return lines;
}

std::vector<std::string> ChecksOffDuringLoad(unsigned long serverVersion) {
  if (serverVersion >= kFirstServerWithBulkLoad) return {"FOREIGN_KEY_CHECKS", "UNIQUE_CHECKS"};
  return {"FOREIGN_KEY_CHECKS"};
}

std::string CheckStatement(const std::string& check, bool on) { return "SET " + check + (on ? "=1" : "=0"); }

std::vector<std::string> ExportRestoreLines(const std::string& db, const std::vector<TTableDefinition>& definitions,
                                            const std::string& sqlFolder, const std::vector<std::string>& checksOff) {
  std::vector<std::string> lines = {"BEGIN;", "DROP DATABASE IF EXISTS " + db + ";",
                                    "CREATE DATABASE IF NOT EXISTS " + db + ";", "USE " + db + ";"};
  for (const auto& check : checksOff) lines.push_back(CheckStatement(check, false) + ";");
  for (const auto& d : definitions) {
    if (d.isView) continue;
    AddStatementLines(lines, d.definition);
    lines.push_back("LOAD DATA INFILE '" + sqlFolder + d.table + ".txt' INTO TABLE " + d.table + " CHARACTER SET binary;");
  }
  for (const auto& d : definitions)
    if (d.isView) AddStatementLines(lines, d.definition);
  for (const auto& check : checksOff) lines.push_back(CheckStatement(check, true) + ";");
  lines.insert(lines.end(), {"FLUSH TABLES;", "UNLOCK TABLES;", "COMMIT;"});
  return lines;
}

}  // namespace sorvane
