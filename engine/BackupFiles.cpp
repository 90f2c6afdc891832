// How what a database holds is written to the files of a backup and read back.
#include "engine/BackupFiles.h"

#include <cctype>
#include <optional>
#include <regex>

#include "engine/ClientScript.h"
#include "engine/SqlNames.h"

namespace sorvane {

namespace {

constexpr char kSessionCharacterSet[] = "SET NAMES utf8mb4";
// A table may refer to one whose file comes later; the check is made when the rows load.
constexpr char kForeignKeysLater[] = "SET FOREIGN_KEY_CHECKS = 0";
constexpr char kBodyDelimiter[] = ";;";

// A quoted name as the server writes it; a backquote inside it doubled.
constexpr char kQuotedName[] = R"(`(?:[^`]|``)*`)";

std::regex Pattern(const std::string& text) { return std::regex(text, std::regex::icase); }

// The settings an object was made under, as ContextStatement writes them, or the session's
// character set as the files set it.
// Statements of a few words are matched whole; the patterns recurse once per character.
constexpr std::size_t kLongestSetting = 1024;

bool IsSessionSetting(const std::string& statement) {
  if (statement.size() > kLongestSetting) return false;
  static const std::regex names = Pattern(R"(SET NAMES \w+|SET FOREIGN_KEY_CHECKS = 0)");
  static const std::regex settings =
      Pattern(R"(SET (sql_mode = '[A-Z0-9_,]*', )?character_set_client = \w+, character_set_results = \w+, )"
              R"(collation_connection = \w+(, time_zone = '[A-Za-z0-9_+:/\-]*')?)");
  return std::regex_match(statement, names) || std::regex_match(statement, settings);
}

// What a CREATE statement makes ("TABLE", "VIEW", "TRIGGER", "PROCEDURE", …) and, for tables,
// views and sequences, the name it gives; nothing when the statement is no such CREATE.
struct TCreated {
  std::string object;
  std::string name;
};
std::optional<TCreated> CreatedBy(const std::string& statement) {
  static const std::string user = std::string("(?:") + kQuotedName + R"(|'[^']*'|[^\s@`']+))";
  static const std::regex create = Pattern(R"(\s*CREATE\s+(?:OR\s+REPLACE\s+)?(?:ALGORITHM\s*=\s*\w+\s+)?)"
                                    R"((?:DEFINER\s*=\s*)" + user + "(?:@" + user + R"()?\s+)?)"
                                    R"((?:SQL\s+SECURITY\s+\w+\s+)?)"
                                    R"((TABLE|VIEW|SEQUENCE|TRIGGER|PROCEDURE|AGGREGATE\s+FUNCTION|FUNCTION|)"
                                    R"(PACKAGE\s+BODY|PACKAGE|EVENT)\s+()" + kQuotedName + R"()?)");
  static const std::regex blanks(R"(\s+)");
  std::smatch match;
  // Only the statement's start is matched: a pattern run over a long text recurses once per
  // character. The start holds everything asked for (a definer and a name are short).
  const std::string start = statement.substr(0, 1024);
  if (!std::regex_search(start, match, create, std::regex_constants::match_continuous)) return std::nullopt;
  TCreated created{std::regex_replace(match[1].str(), blanks, " "), {}};
  for (auto& c : created.object) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (match[2].matched) {
    if (auto names = UnquoteNames(match[2].str()); names && names->size() == 1) created.name = names->front();
  }
  return created;
}

bool CreatesTableLike(const TCreated& created) {
  return created.object == "TABLE" || created.object == "VIEW" || created.object == "SEQUENCE";
}

std::vector<std::string> StatementsOf(std::string_view text) {
  auto statements = ScriptStatements(text);
  if (!statements) throw TBackupFileProblem("a quoted text or a comment in it is not closed");
  return std::move(*statements);
}

std::string Shortened(const std::string& statement) {
  return statement.size() > 60 ? statement.substr(0, 60) + "…" : statement;
}

// The definitions written after a DELIMITER line, each with its settings first.
std::string DefinitionBlock(const std::vector<TDefinition>& definitions) {
  if (definitions.empty()) return {};
  std::string text = DelimiterLine(kBodyDelimiter);
  for (const auto& d : definitions) {
    for (const auto& statement : d.context) text += ScriptLine(statement, kBodyDelimiter);
    text += ScriptLine(d.create, kBodyDelimiter);
  }
  return text + DelimiterLine(";");
}

std::optional<std::vector<std::string>> DataColumnsIn(std::string_view text) {
  const std::size_t at = text.find(kDataColumnsLine);
  if (at == std::string_view::npos || (at > 0 && text[at - 1] != '\n')) return std::nullopt;
  std::string_view line = text.substr(at + std::string_view(kDataColumnsLine).size());
  line = line.substr(0, line.find('\n'));
  auto columns = UnquoteNames(line);
  if (!columns) throw TBackupFileProblem("its list of the data file's columns cannot be read");
  return columns;
}

// What makes a table's CREATE more than the table's definition: rows taken from elsewhere
// (SELECT, which runs as the restoring login), another table's definition taken over (LIKE before
// the column list), or files placed outside the server's data folder (DATA or INDEX DIRECTORY).
// Quoted names and texts are passed over; a comment's words count, as the server may run them.
std::optional<std::string> TableDefinitionProblem(std::string_view create) {
  int depth = 0;
  std::string word;
  const auto problemOf = [&]() -> std::optional<std::string> {
    if (word == "SELECT") return "its CREATE TABLE fills the table with a SELECT";
    if (word == "LIKE" && depth == 0) return "its CREATE TABLE copies another table with LIKE";
    if (word == "DIRECTORY") return "its CREATE TABLE places the table's files with a DIRECTORY option";
    return std::nullopt;
  };
  for (std::size_t i = 0; i <= create.size(); ++i) {
    const char c = i < create.size() ? create[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    if (auto problem = problemOf()) return problem;
    word.clear();
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == '`' || c == '\'' || c == '"') {
      // To the closing quote: a doubled one stays inside, and so does one after a backslash in a text.
      for (++i; i < create.size(); ++i) {
        if (c != '`' && create[i] == '\\') {
          ++i;
        } else if (create[i] == c) {
          if (i + 1 < create.size() && create[i + 1] == c) {
            ++i;
          } else {
            break;
          }
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::string TableFileText(const TTableContents& table) {
  std::string text = ScriptLine(kSessionCharacterSet);
  if (table.kind == TTableKind::Table) text += ScriptLine(kForeignKeysLater);
  for (const auto& statement : table.definition.context) text += ScriptLine(statement);
  text += ScriptLine(table.definition.create);
  if (table.dataColumns) text += kDataColumnsLine + QuoteNames(*table.dataColumns) + "\n";
  if (!table.sequenceState.empty()) text += ScriptLine(table.sequenceState);
  return text + DefinitionBlock(table.triggers);
}

std::string DatabaseFileText(const std::string& db, const TDatabaseContents& contents) {
  const std::string characterSet = "CHARACTER SET " + contents.characterSet + " COLLATE " + contents.collation;
  return ScriptLine(kSessionCharacterSet) +
         ScriptLine("CREATE DATABASE IF NOT EXISTS " + QuoteName(db) + " " + characterSet) +
         ScriptLine("ALTER DATABASE " + characterSet) + DefinitionBlock(contents.routines) +
         DefinitionBlock(contents.events);
}

TTableContents ReadTableFile(std::string_view text, const std::string& table, const std::string& fileStem) {
  static const std::regex sequenceState(R"(DO SETVAL\()" + std::string(kQuotedName) + R"(, -?\d+, 0, \d+\))",
                                        std::regex::icase);
  TTableContents contents{table, fileStem, TTableKind::Table, {}, std::nullopt, {}, {}};
  bool defined = false;
  std::vector<std::string> context;
  for (const auto& statement : StatementsOf(text)) {
    const auto created = CreatedBy(statement);
    if (IsSessionSetting(statement)) {
      context.push_back(statement);
    } else if (!defined && created && CreatesTableLike(*created) && created->name == table) {
      contents.kind = created->object == "VIEW"       ? TTableKind::View
                      : created->object == "SEQUENCE" ? TTableKind::Sequence
                                                      : TTableKind::Table;
      contents.definition = {std::move(context), statement};
      context.clear();
      defined = true;
    } else if (defined && contents.kind == TTableKind::Table && created && created->object == "TRIGGER") {
      contents.triggers.push_back({std::move(context), statement});
      context.clear();
    } else if (defined && contents.kind == TTableKind::Sequence && statement.size() <= kLongestSetting &&
               std::regex_match(statement, sequenceState) &&
               statement.rfind("DO SETVAL(" + QuoteName(table) + ", ", 0) == 0) {
      contents.sequenceState = statement;
    } else if (defined) {
      throw TBackupFileProblem("it holds a statement that is not part of the table's backup: " + Shortened(statement));
    } else {
      break;
    }
  }
  if (!defined) throw TBackupFileProblem("it does not define the table " + table);
  if (contents.kind == TTableKind::Table) {
    if (auto problem = TableDefinitionProblem(contents.definition.create)) throw TBackupFileProblem(*problem);
  }
  if (contents.kind == TTableKind::Table) contents.dataColumns = DataColumnsIn(text);
  return contents;
}

void ReadDatabaseFile(std::string_view text, TDatabaseContents& contents) {
  static const std::regex characterSet = Pattern(R"(ALTER DATABASE CHARACTER SET (\w+) COLLATE (\w+))");
  std::vector<std::string> context;
  for (const auto& statement : StatementsOf(text)) {
    std::smatch match;
    const auto created = CreatedBy(statement);
    if (IsSessionSetting(statement)) {
      context.push_back(statement);
    } else if (statement.size() <= kLongestSetting && std::regex_match(statement, match, characterSet)) {
      contents.characterSet = match[1].str();
      contents.collation = match[2].str();
    } else if (statement.rfind("CREATE DATABASE IF NOT EXISTS ", 0) == 0) {
      // The restore makes the database itself, under the name it restores to.
    } else if (created && created->object == "EVENT") {
      contents.events.push_back({std::move(context), statement});
      context.clear();
    } else if (created && !CreatesTableLike(*created) && created->object != "TRIGGER") {
      contents.routines.push_back({std::move(context), statement});
      context.clear();
    } else {
      throw TBackupFileProblem("it holds a statement that is not part of the database's backup: " +
                               Shortened(statement));
    }
  }
}

}  // namespace sorvane
