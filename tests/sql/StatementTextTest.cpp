// The text sent for a statement, the query rebuild, lines, and the local file a statement names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/LocalFileStatement.h"
#include "sql/QueryText.h"
#include "sql/StatementText.h"
#include "sql/TextLines.h"

namespace sorvane {
namespace {

struct TTextCase {
  std::string in;
  std::string out;
};

// Bytes below a blank, such as \x01 and \x1f, are trimmed and collapsed like whitespace. Quoted
// text is kept verbatim, and an unclosed quote keeps the rest of the text as it is. A backslash
// before a quote outside strings leaves "  a  " unprotected, so it is collapsed.
TEST(PrepareStatementText, TrimsAndCollapsesWhitespaceOutsideStrings) {
  const TTextCase cases[] = {
      {"select 'a  b'   from   t", "select 'a  b' from t"},
      {"\x01 \t SELECT 1\r \x1f", "SELECT 1"},
      {"SELECT a,\r b\r FROM t", "SELECT a, b FROM t"},
      {"SELECT a \nFROM t", "SELECT a FROM t"},
      {"SELECT \"x \t\r\n y\" ,\t'p  q'", "SELECT \"x \t\r\n y\" , 'p  q'"},
      // A backslash before a quote keeps it from opening or closing a string.
      {"SELECT \\'  a  '", "SELECT \\' a '"},
      {"SELECT 'it\\'s   x'  ,  1", "SELECT 'it\\'s   x' , 1"},
      {"SELECT \"a'  b\"   ,  'c\"  d'", "SELECT \"a'  b\" , 'c\"  d'"},
      {"SELECT 'open   to the end", "SELECT 'open   to the end"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PrepareStatementText(c.in), c.out) << c.in;
}

TEST(ClientMessage, IsTrimmedAndCutTo255) {
  EXPECT_EQ(ClientMessage("  \tLost connection\r\n"), "Lost connection");
  // A 300-byte message is cut to its first 255 bytes.
  EXPECT_EQ(ClientMessage(std::string(300, 'x')), std::string(255, 'x'));
}

TEST(FirstWordUpper, SkipsLineEndsAndEndsAtWhitespace) {
  // Leading whitespace, line ends included, is skipped, and the word ends only at whitespace, so
  // "SELECT(1)" stays whole.
  EXPECT_EQ(FirstWordUpper(" \r\n\tselect\t1"), "SELECT");
  EXPECT_EQ(FirstWordUpper("Show\r\ntables"), "SHOW");
  EXPECT_EQ(FirstWordUpper("SELECT(1)"), "SELECT(1)");
  EXPECT_EQ(FirstWordUpper(""), "");
}

// CR, LF and CRLF each end a line, so "\n\r" makes an empty line between. A final line end adds no
// empty line, and a NUL ends the text: "\0x" gives no lines. JoinLinesCrLf puts a CRLF after every
// line.
TEST(SplitLines, CutsAtCrLfOrCrLfAndStopsAtNul) {
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},
      {std::string("a\r\nb\0c\r\nd", 10), {"a", "b"}},
      {std::string("\0x", 2), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines);
  EXPECT_EQ(JoinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// ":name" becomes NULL, while ":1" and "@v:=2" stay. Outside quotes, "%%" becomes "%" and "%macro"
// is dropped with its blank, while "% 2" and "10%3" stay. Inner runs of blanks collapse and a
// trailing blank is kept once.
TEST(BuildQueryText, RebuildsTokensAndReplacesReferencesOutsideQuotes) {
  const TTextCase cases[] = {
      {"SHOW DATABASES", "SHOW DATABASES\r\n"},
      {"  \t select   a,\t b  ", "select a, b \r\n"},
      {"select :x, :y1 from t where a=:a", "select NULL, NULL from t where a=NULL"},
      {"select 'a:b', \"c:d\", 'x%%y' like 'a%'", "select 'a:b', \"c:d\", 'x%%y' like 'a%'"},
      {"select 10%%3, 5 % 2, 7%%", "select 10%3, 5 % 2, 7%"},
      {"select a %macro from t", "select a from t"},
      {"select 10%3, :1, @v:=2", "select 10%3, :1, @v:=2"},
      {"select 'it\\'s :x' , :x", "select 'it\\'s :x' , NULL"},
  };
  for (const auto& c : cases) {
    std::string expected = c.out;
    // BuildQueryText always ends with CRLF, so the expected text gets one unless it already has
    // it. For example, "select NULL, NULL from t where a=NULL" gains "\r\n".
    if (expected.size() < 2 || expected.substr(expected.size() - 2) != "\r\n") expected += "\r\n";
    EXPECT_EQ(BuildQueryText({c.in}), expected) << c.in;
  }
  // The lines are joined with CRLF, and the leading blanks of each line collapse to one. An empty
  // list gives "" with no CRLF.
  EXPECT_EQ(BuildQueryText({"select a,", "   b", "from t"}), "select a,\r\n b\r\nfrom t\r\n");
  EXPECT_EQ(BuildQueryText({}), "");
}

// Aliases are dropped, backtick names keep their backticks, and tables after JOIN count.
// Subqueries, DUAL, the FROM inside EXTRACT and FROM inside a string are all skipped, and a
// trailing ";" is not part of a name.
TEST(QueryDetailTables, NamesThePlainTablesOfTheFromList) {
  const struct {
    std::string text;
    std::vector<std::string> tables;
  } cases[] = {
      {"SELECT * FROM t", {"t"}},
      {"select a from t1, db.t2 AS x where a = 1", {"t1", "db.t2"}},
      {"SELECT * FROM `my table` t LEFT OUTER JOIN u ON t.a=u.a JOIN v USING (a) ORDER BY 1", {"`my table`", "u", "v"}},
      {"SELECT EXTRACT(YEAR FROM d) FROM t GROUP BY 1", {"t"}},
      {"SELECT * FROM (SELECT 1 FROM z) AS d, t", {"t"}},
      {"SELECT 1 FROM DUAL", {}},
      {"SELECT NOW()", {}},
      {"SELECT 'FROM x' AS f FROM t\r\n", {"t"}},
      {"SELECT * FROM a NATURAL JOIN b;", {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(QueryDetailTables(c.text), c.tables) << c.text;
}

// Only LOAD DATA or LOAD XML with LOCAL, optionally after LOW_PRIORITY or CONCURRENT, names a
// file. The C++ text 'C:\\\\data\\\\it''s\\'.txt' is the SQL 'C:\\data\\it''s\'.txt', which
// unescapes to C:\data\it's'.txt. The statement must begin with LOAD, so the same words inside a
// string name nothing, and an unclosed quote names nothing.
TEST(LocalFileNamedIn, GivesTheFileOfALoadDataLocalStatement) {
  const TTextCase cases[] = {
      {"LOAD DATA LOCAL INFILE '/tmp/a.txt' INTO TABLE t", "/tmp/a.txt"},
      {"load data low_priority local infile \"/tmp/b\" into table t", "/tmp/b"},
      {"LOAD XML CONCURRENT LOCAL INFILE 'x.xml' INTO TABLE t", "x.xml"},
      {"LOAD DATA LOCAL INFILE 'C:\\\\data\\\\it''s\\'.txt' INTO TABLE t", "C:\\data\\it's'.txt"},
      {"LOAD DATA INFILE '/tmp/a.txt' INTO TABLE t", ""},
      {"SELECT 'LOAD DATA LOCAL INFILE ''/etc/passwd'''", ""},
      {"LOAD DATA LOCAL INFILE '/tmp/unclosed", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalFileNamedIn(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace sorvane
