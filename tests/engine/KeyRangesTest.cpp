// A big table's key ranges as statements name them, and its data file's pieces joined in order.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/KeyRanges.h"
#include "engine/PiecedDataFile.h"
#include "tests/ScratchFolder.h"
#include "tests/TestFiles.h"

namespace sorvane::testing {
namespace {

// Each case gives a column, a key value and the literal KeyLiteral must return, or nullopt where
// it must refuse: a number that is not a plain number ("1 OR 1=1", empty), a date holding a quote,
// or hex of odd length or with non-hex digits. Text keys become hex tagged with the column's
// character set and collation, so they compare as the column does.
TEST(KeyRanges, KeyValuesBecomeLiteralsThatCompareAsTheColumnDoes) {
  const struct {
    TKeyColumn column;
    std::string value;
    std::optional<std::string> literal;
  } cases[] = {
      {{"n", "bigint", "", ""}, "-42", "-42"},
      {{"n", "decimal", "", ""}, "12.50", "12.50"},
      {{"n", "int", "", ""}, "1 OR 1=1", std::nullopt},
      {{"n", "int", "", ""}, "", std::nullopt},
      {{"d", "datetime", "", ""}, "2024-02-29 23:59:59.5", "'2024-02-29 23:59:59.5'"},
      {{"d", "date", "", ""}, "2024-01-01' OR '1", std::nullopt},
      {{"s", "varchar", "utf8mb4", "utf8mb4_german2_ci"}, "C3BC", "_utf8mb4 X'C3BC' COLLATE utf8mb4_german2_ci"},
      {{"s", "char", "latin1", "latin1_swedish_ci"}, "", "_latin1 X'' COLLATE latin1_swedish_ci"},
      {{"s", "varchar", "utf8mb4", "utf8mb4_bin"}, "C3B", std::nullopt},
      {{"s", "varchar", "utf8mb4", "utf8mb4_bin"}, "ZZ", std::nullopt},
      {{"b", "varbinary", "", ""}, "00FF", "X'00FF'"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyLiteral(c.column, c.value), c.literal) << c.column.dataType << " " << c.value;
}

TEST(KeyRanges, ARangeComparesTheKeyColumnByColumn) {
  const std::vector<TKeyColumn> key = {{"a b", "varchar", "", ""}, {"c`", "int", "", ""}};
  // With no lower bound the key must be below the upper one column by column: the first column
  // less, or equal and the next less. Names are backquoted with inner backquotes doubled, so "c`"
  // becomes `c```.
  EXPECT_EQ(KeyRangeCondition(key, {}, {"'x'", "5"}), "(`a b` < 'x') OR (`a b` = 'x' AND `c``` < 5)");
  // With no upper bound the last column takes >=, so the bound's own row falls in this range,
  // while 40 uses < and leaves that row to the next range.
  EXPECT_EQ(KeyRangeCondition(key, {"'x'", "5"}, {}), "(`a b` > 'x') OR (`a b` = 'x' AND `c``` >= 5)");
  // With both bounds, the lower and upper conditions are joined by AND.
  EXPECT_EQ(KeyRangeCondition({key[1]}, {"1"}, {"9"}), "((`c``` >= 1)) AND ((`c``` < 9))");
}

TEST(PiecedDataFile, PiecesAreJoinedInOrderAndNoneIsLeft) {
  TScratchFolder scratch;
  const std::string path = scratch / "t.txt";
  {
    TPiecedDataFile file(path, 3);
    // Pieces are written in the order 2, 0, 1, yet the join must yield them in piece order.
    for (const std::size_t piece : {2u, 0u, 1u}) WriteText(file.PiecePath(piece), "row " + std::to_string(piece) + "\n");
    // Only the third call, one per piece, reports the last piece written.
    EXPECT_FALSE(file.LastWritten());
    EXPECT_FALSE(file.LastWritten());
    EXPECT_TRUE(file.LastWritten());
    file.Join();
  }
  EXPECT_EQ(ReadText(path), "row 0\nrow 1\nrow 2\n");
  // Only t.txt remains, so the join removed every piece.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
  {
    // A failure or a stop before the join: the pieces go, the data file stays for the backup's own cleanup.
    TPiecedDataFile file(scratch / "u.txt", 2);
    WriteText(file.PiecePath(0), "a\n");
    WriteText(file.PiecePath(1), "b\n");
  }
  // t.txt and u.txt remain, so the destructor removed only u's pieces.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 2);
}

}  // namespace
}  // namespace sorvane::testing
