// A big table's rows cut into ranges of its primary key (or of a unique key of NOT NULL columns),
// so that several connections read one table at once; the ranges hold every row exactly once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/DatabaseContents.h"

namespace sorvane {

// A column of the key, with what it takes to write one of its values back as a literal that
// compares as the column's values do.
struct TKeyColumn {
  std::string name;
  std::string dataType;      // as information_schema.COLUMNS names it: "int", "varchar", …
  std::string characterSet;  // of a character column; empty otherwise
  std::string collation;
};

// The key of the current database's table whose ranges can be cut: the primary key, else the
// first unique key of NOT NULL columns; whole columns only, each of a type whose values come
// back as literals that order as the index does (numbers, dates and times, character and binary
// strings). Nothing when the table has no such key.
std::optional<std::vector<TKeyColumn>> CuttableKey(const TRunExact& run, const std::string& table);

// The literal of a key value as the server gave it (a character or binary column's value in
// hexadecimal, as HEX() gives it); nothing for a text that is not such a value.
std::optional<std::string> KeyLiteral(const TKeyColumn& column, const std::string& value);

// The condition that a row's key lies from `from` (included) to `to` (left out), each given as
// literals of every key column; an open end is empty. Written as the comparison of each column in
// turn, which the server reads as a range of the index (its row-value comparison it does not).
std::string KeyRangeCondition(const std::vector<TKeyColumn>& key, const std::vector<std::string>& from,
                              const std::vector<std::string>& to);

// The conditions of up to `pieces` ranges in key order that together hold every row once, cut at
// the key values found at even steps through the estimated rows in key order. Fewer where the table
// holds fewer rows than estimated; one condition, empty, where it cannot be cut.
std::vector<std::string> KeyRangeConditions(const TRunExact& run, const std::string& table,
                                            const std::vector<TKeyColumn>& key, std::uint64_t rowsEstimate,
                                            unsigned pieces);

}  // namespace sorvane
