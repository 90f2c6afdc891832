// How a batch text is cut into statements, and where each statement stands in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/SqlScanner.h"
#include "sql/TextLines.h"

namespace sorvane {
namespace {

// Extraction stops at the first empty statement, so an empty or comment-only statement ends the
// whole batch.
std::vector<std::string> Statements(const std::string& text) {
  TSqlScanner scanner(text);
  std::vector<std::string> statements;
  for (std::string s; !(s = scanner.ExtractStatement()).empty();) statements.push_back(s);
  return statements;
}

// name becomes the suffix of the test name, through the lambda in INSTANTIATE_TEST_SUITE_P.
struct TSplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> statements;
};

class SplitTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(SplitTest, CutsAsTheBatchRunnerDoes) { EXPECT_EQ(Statements(GetParam().text), GetParam().statements); }

const TSplitCase kSplitCases[] = {
    {"OneStatementPerLine", "BEGIN;\r\nUSE shop;\r\nCOMMIT;\r\n", {"BEGIN", "USE shop", "COMMIT"}},
    {"LastStatementNeedsNoSemicolon", "SELECT 1\r\n", {"SELECT 1\r "}},
    {"LinesJoinWithCrAndOneBlank", "SELECT a,\r\n  b\r\nFROM t;\r\n", {"SELECT a,\r b\r FROM t"}},
    {"SemicolonInApostrophes", "INSERT INTO t VALUES ('a;b');", {"INSERT INTO t VALUES ('a;b')"}},
    {"SemicolonInDoubleQuotes", "INSERT INTO t VALUES (\"a;b\");", {"INSERT INTO t VALUES (\"a;b\")"}},
    {"BackslashQuoteStaysInString", "INSERT INTO t VALUES ('it\\'s; fine');SELECT 2",
     {"INSERT INTO t VALUES ('it\\'s; fine')", "SELECT 2"}},
    {"SecondOfTwoBackslashesStillEscapes", "SELECT 'a\\\\';x';SELECT 2", {"SELECT 'a\\\\';x'", "SELECT 2"}},
    {"OtherQuoteIsOrdinaryInString", "SELECT \"it's;\";SELECT 'say \"x;\"'", {"SELECT \"it's;\"", "SELECT 'say \"x;\"'"}},
    {"BackslashBeforeOpeningQuoteOpensString", "SELECT \\'a;b';", {"SELECT \\'a;b'"}},
    {"UnclosedQuoteSwallowsTheRest", "SELECT 'abc;\r\nSELECT 2;\r\n", {"SELECT 'abc;\r\nSELECT 2;\r\n"}},
    {"DashDashCommentLine", "-- note; still note\r\nSELECT 2;\r\n", {"SELECT 2"}},
    {"HashCommentLine", "# note; still note\r\nSELECT 2;\r\n", {"SELECT 2"}},
    {"DashDashNeedsNoBlank", "--x;y\r\nSELECT 2;\r\n", {"SELECT 2"}},
    {"CommentToEndOfText", "SELECT 1; -- trailing; note", {"SELECT 1"}},
    {"CommentAfterBlankKeepsItsLineFeed", "SELECT a -- c;\r\nFROM t;", {"SELECT a \nFROM t"}},
    {"HashInStringIsNoComment", "SELECT '#x', \"--y\";", {"SELECT '#x', \"--y\""}},
    {"SlashStarIsNoComment", "SELECT 1 /* a; b */;", {"SELECT 1 /* a", "b */"}},
    {"BacktickDoesNotProtect", "SELECT `a;b` FROM t;", {"SELECT `a", "b` FROM t"}},
    {"AdjacentTokensStayAdjacent", "SELECT a>=b,c<>d,e<=f,1-2,@v:=x;", {"SELECT a>=b,c<>d,e<=f,1-2,@v:=x"}},
    {"BlankBeforeSemicolonStays", "USE shop ;", {"USE shop "}},
    {"TabsAndBlanksBecomeOneBlank", "SELECT\t \t1 ,  2;", {"SELECT 1 , 2"}},
    {"EmptyStatementEndsTheBatch", "USE shop;;\r\nSELECT 3;", {"USE shop"}},
    {"SemicolonFirstEndsTheBatch", ";SELECT 1;", {}},
    {"CommentOnlyStatementEndsTheBatch", "SELECT 1;\r\n-- nothing\r\n;SELECT 2;", {"SELECT 1"}},
    {"TrailingLineEndsGiveNothing", "SELECT 1;\r\n\r\n\r\n", {"SELECT 1"}},
    {"EmptyText", "", {}},
    {"EightBitAndControlBytesCopied", "SELECT '\xe9', \x01x\xff;", {"SELECT '\xe9', \x01x\xff"}},
};

INSTANTIATE_TEST_SUITE_P(Scanner, SplitTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// SplitLines and JoinLinesCrLf turn LF-only or CR-only text into CRLF text, which the scanner then
// cuts exactly like the CRLF original.
TEST(Scanner, LfOnlyScriptReadsLikeCrLf) {
  const std::string crLf = "SELECT a,\r\n  b\r\nFROM t;\r\nUSE x;\r\n";
  const std::string lfOnly = "SELECT a,\n  b\nFROM t;\nUSE x;\n";
  const std::string crOnly = "SELECT a,\r  b\rFROM t;\rUSE x;\r";
  EXPECT_EQ(Statements(JoinLinesCrLf(SplitLines(lfOnly))), Statements(crLf));
  EXPECT_EQ(Statements(JoinLinesCrLf(SplitLines(crOnly))), Statements(crLf));
}

TEST(Scanner, StatementPositionsCountFromOneAndIncludeTheSemicolon) {
  TSqlScanner scanner("BEGIN;\r\nUSE shop;\r\n");
  EXPECT_EQ(scanner.ExtractStatement(), "BEGIN");
  EXPECT_EQ(scanner.StmtStartPos(), 1u);
  EXPECT_EQ(scanner.StmtLength(), 6u);
  EXPECT_EQ(scanner.StmtStartLine(), 1u);
  // The stretch of the next statement starts at the line end that follows the ";".
  EXPECT_EQ(scanner.ExtractStatement(), "USE shop");
  EXPECT_EQ(scanner.StmtStartPos(), 7u);
  EXPECT_EQ(scanner.StmtLength(), 11u);
  EXPECT_EQ(scanner.StmtStartLine(), 1u);
  // The final empty extraction covers only the trailing CRLF, at 7 + 11 = 18 with length 2.
  EXPECT_EQ(scanner.ExtractStatement(), "");
  EXPECT_EQ(scanner.StmtStartPos(), 18u);
  EXPECT_EQ(scanner.StmtLength(), 2u);
}

TEST(Scanner, LinesCountAtCrAndAtTheCrThatEndsAComment) {
  TSqlScanner scanner("# one\r\n-- two\r\nSELECT\r\n1;\r\nSELECT 2;");
  EXPECT_EQ(scanner.ExtractStatement(), "SELECT\r 1");
  EXPECT_EQ(scanner.StmtStartLine(), 1u);
  EXPECT_EQ(scanner.ExtractStatement(), "SELECT 2");
  EXPECT_EQ(scanner.StmtStartLine(), 4u);
}

// The "#" comment takes its CR with it, so only the LF comes back, as a LineEndLf token. Blanks
// give no tokens, the backslash-quote stays inside the string, and a lone backtick is Other.
TEST(Scanner, ReadTokenDropsCommentsAndKeepsLineEnds) {
  TSqlScanner scanner("a.b>=12 # c\r\n'x\\'y'\n3.5`");
  std::vector<std::pair<TTokenKind, std::string>> tokens;
  for (TToken t = scanner.ReadToken(); t.kind != TTokenKind::EndOfText; t = scanner.ReadToken()) {
    tokens.emplace_back(t.kind, std::string(t.text));
  }
  const std::vector<std::pair<TTokenKind, std::string>> expected = {
      {TTokenKind::Word, "a.b"},     {TTokenKind::Operator, ">="},  {TTokenKind::Integer, "12"},
      {TTokenKind::LineEndLf, "\n"}, {TTokenKind::String, "'x\\'y'"}, {TTokenKind::LineEndLf, "\n"},
      {TTokenKind::Decimal, "3.5"},  {TTokenKind::Other, "`"},
  };
  EXPECT_EQ(tokens, expected);
}

}  // namespace
}  // namespace sorvane
