// The rows a data file holds, counted as a restore estimates its work.
#include <string>

#include <gtest/gtest.h>

#include "engine/DataFileWriter.h"
#include "tests/ScratchFolder.h"
#include "tests/TestFiles.h"

namespace sorvane::testing {
namespace {

TEST(DataFileRows, LineFeedsThatNoBackslashEscapes) {
  // Data files are read a piece of 1 MiB at a time: a backslash at a piece's end escapes the
  // next piece's first byte.
  const std::string piece(1 << 20, 'x');
  const struct {
    std::string text;
    std::uint64_t rows;
  } cases[] = {
      {"", 0},
      {"a\tb\n", 1},
      {"a\\\nb\n", 1},           // a line feed inside a value
      {"a\\\\\nb\n", 2},         // a backslash ending a value
      {"a\\\\\\\nb\n", 1},       // a backslash, then a line feed, inside a value
      {"\\N\t\\0\n\n", 2},       // NULL, NUL and an empty row
      {"no line feed", 0},
      {piece.substr(1) + "\\\nb\n", 1},
      {piece.substr(2) + "\\\\\nb\n", 2},
      {piece + "\n" + piece + "\\\n\n", 2},
  };
  TScratchFolder scratch;
  for (const auto& c : cases) {
    WriteText(scratch / "t.txt", c.text);
    EXPECT_EQ(CountDataFileRows(scratch / "t.txt"), c.rows) << c.text.substr(0, 40);
  }
  EXPECT_EQ(CountDataFileRows(scratch / "missing.txt"), 0u);
}

}  // namespace
}  // namespace sorvane::testing
