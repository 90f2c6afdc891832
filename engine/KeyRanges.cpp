// A big table's rows cut into ranges of a key that orders them.
#include "engine/KeyRanges.h"

#include <algorithm>
#include <map>

#include "engine/SqlNames.h"

namespace sorvane {

namespace {

enum class TLiteralKind { Number, Temporal, Characters, Bytes };

// The types whose values, written back as literals, compare as the index orders them. Left out:
// TIMESTAMP (a local time can stand for two moments), FLOAT and DOUBLE (their text is rounded),
// ENUM and SET (ordered by their numbers, not their texts), BIT and the rest.
std::optional<TLiteralKind> LiteralKindOf(const std::string& dataType) {
  static const std::map<std::string, TLiteralKind> kinds = {
      {"tinyint", TLiteralKind::Number},      {"smallint", TLiteralKind::Number},
      {"mediumint", TLiteralKind::Number},    {"int", TLiteralKind::Number},
      {"bigint", TLiteralKind::Number},       {"decimal", TLiteralKind::Number},
      {"date", TLiteralKind::Temporal},       {"datetime", TLiteralKind::Temporal},
      {"time", TLiteralKind::Temporal},       {"year", TLiteralKind::Temporal},
      {"char", TLiteralKind::Characters},     {"varchar", TLiteralKind::Characters},
      {"binary", TLiteralKind::Bytes},        {"varbinary", TLiteralKind::Bytes}};
  const auto found = kinds.find(dataType);
  if (found == kinds.end()) return std::nullopt;
  return found->second;
}

bool IsHexValue(const TKeyColumn& column) {
  const auto kind = LiteralKindOf(column.dataType);
  return kind == TLiteralKind::Characters || kind == TLiteralKind::Bytes;
}

bool MadeOf(const std::string& value, std::string_view allowed) {
  return !value.empty() && value.find_first_not_of(allowed) == std::string::npos;
}

// (k0 = v0 AND … AND kj OP vj) OR … for each column j in turn: the row-value comparison of the key
// with the values, last taking lastOperator and the others strictOperator.
std::string KeyComparison(const std::vector<TKeyColumn>& key, const std::vector<std::string>& values,
                          const std::string& strictOperator, const std::string& lastOperator) {
  std::string condition;
  for (std::size_t j = 0; j < key.size(); ++j) {
    std::string term;
    for (std::size_t i = 0; i < j; ++i) term += QuoteName(key[i].name) + " = " + values[i] + " AND ";
    term += QuoteName(key[j].name) + " " + (j + 1 == key.size() ? lastOperator : strictOperator) + " " + values[j];
    condition += (condition.empty() ? "(" : " OR (") + term + ")";
  }
  return condition;
}

}  // namespace

std::optional<std::vector<TKeyColumn>> CuttableKey(const TRunExact& run, const std::string& table) {
  const TDbResult columns = run(
      "SELECT s.INDEX_NAME, s.COLUMN_NAME, c.DATA_TYPE, IFNULL(c.CHARACTER_SET_NAME, ''), "
      "IFNULL(c.COLLATION_NAME, ''), c.IS_NULLABLE, s.SUB_PART IS NULL "
      "FROM information_schema.STATISTICS s JOIN information_schema.COLUMNS c ON c.TABLE_SCHEMA = s.TABLE_SCHEMA "
      "AND c.TABLE_NAME = s.TABLE_NAME AND c.COLUMN_NAME = s.COLUMN_NAME "
      "WHERE s.TABLE_SCHEMA = DATABASE() AND s.TABLE_NAME = " + NameAsText(table) + " AND s.NON_UNIQUE = 0 "
      "ORDER BY s.INDEX_NAME <> 'PRIMARY', s.INDEX_NAME, s.SEQ_IN_INDEX");
  std::map<std::string, std::vector<TKeyColumn>> keys;
  std::map<std::string, bool> usable;
  std::vector<std::string> order;
  for (const auto& row : columns.rows) {
    if (row.size() < 7) continue;
    if (!keys.count(row[0])) order.push_back(row[0]);
    keys[row[0]].push_back({row[1], row[2], row[3], row[4]});
    const bool fits = LiteralKindOf(row[2]) && row[5] == "NO" && row[6] == "1";
    usable.try_emplace(row[0], true).first->second &= fits;
  }
  for (const auto& name : order)
    if (usable[name]) return keys[name];
  return std::nullopt;
}

std::optional<std::string> KeyLiteral(const TKeyColumn& column, const std::string& value) {
  switch (*LiteralKindOf(column.dataType)) {
    case TLiteralKind::Number:
      if (!MadeOf(value, "-+.0123456789")) return std::nullopt;
      return value;
    case TLiteralKind::Temporal:
      if (!MadeOf(value, "-:. 0123456789")) return std::nullopt;
      return "'" + value + "'";
    case TLiteralKind::Characters:
    case TLiteralKind::Bytes:
      if (value.size() % 2 || (!value.empty() && !MadeOf(value, "0123456789ABCDEF"))) return std::nullopt;
      // The stored bytes in the column's character set and collation compare as its values do.
      if (column.characterSet.empty()) return "X'" + value + "'";
      return "_" + column.characterSet + " X'" + value + "' COLLATE " + column.collation;
  }
  return std::nullopt;
}

std::string KeyRangeCondition(const std::vector<TKeyColumn>& key, const std::vector<std::string>& from,
                              const std::vector<std::string>& to) {
  const std::string lower = from.empty() ? "" : KeyComparison(key, from, ">", ">=");
  const std::string upper = to.empty() ? "" : KeyComparison(key, to, "<", "<");
  if (lower.empty() || upper.empty()) return lower + upper;
  return "(" + lower + ") AND (" + upper + ")";
}

std::vector<std::string> KeyRangeConditions(const TRunExact& run, const std::string& table,
                                            const std::vector<TKeyColumn>& key, std::uint64_t rowsEstimate,
                                            unsigned pieces) {
  std::string values;
  std::string order;
  for (const auto& column : key) {
    const std::string name = QuoteName(column.name);
    values += (values.empty() ? "" : ", ") + (IsHexValue(column) ? "HEX(" + name + ")" : name);
    order += (order.empty() ? "" : ", ") + name;
  }
  // Each cut is the key of the row at its step in key order: the index gives it without the rows.
  std::vector<std::vector<std::string>> cuts;
  for (unsigned piece = 1; piece < pieces; ++piece) {
    const TDbResult found = run("SELECT " + values + " FROM " + QuoteName(table) + " ORDER BY " + order +
                                " LIMIT 1 OFFSET " + std::to_string(rowsEstimate / pieces * piece));
    if (found.rows.empty() || found.rows[0].size() != key.size()) break;
    std::vector<std::string> literals;
    for (std::size_t i = 0; i < key.size(); ++i) {
      const auto literal = KeyLiteral(key[i], found.rows[0][i]);
      if (!literal) return {""};
      literals.push_back(*literal);
    }
    cuts.push_back(std::move(literals));
  }
  if (cuts.empty()) return {""};
  std::vector<std::string> conditions;
  for (std::size_t i = 0; i <= cuts.size(); ++i)
    conditions.push_back(KeyRangeCondition(key, i ? cuts[i - 1] : std::vector<std::string>(),
                                           i < cuts.size() ? cuts[i] : std::vector<std::string>()));
  return conditions;
}

}  // namespace sorvane
