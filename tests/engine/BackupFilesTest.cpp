// The files of a backup in the export layout: names that become file names and back, scripts
// that the standard client and the restore read alike, and what a restore accepts from a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFileNames.h"
#include "engine/BackupFiles.h"
#include "engine/BackupFolder.h"
#include "engine/ClientScript.h"
#include "engine/SqlNames.h"

namespace sorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A character that cannot stand in a file name becomes '@' followed by two lowercase hex digits,
// as '/' becomes @2f. The '@' sign is escaped too ("a@2fb" becomes "a@402fb"), so decoding is
// unambiguous. Dots are escaped, so ".." cannot name a parent folder. A trailing space is escaped.
// Non-ASCII letters, hyphens and inner spaces are kept as they are.
TEST(BackupFileNames, EveryNameComesBackFromItsFileName) {
  const struct {
    std::string name;
    std::string stem;
  } cases[] = {
      {"orders", "orders"},
      {"line-items", "line-items"},
      {"my table", "my table"},
      {"Ünïcode 表", "Ünïcode 表"},
      {"order", "order"},
      {"a/b\\c", "a@2fb@5cc"},
      {"..", "@2e@2e"},
      {"my.table", "my@2etable"},
      {"it's `q`", "it@27s @60q@60"},
      {"a@2fb", "a@402fb"},
      {"trailing ", "trailing@20"},
      {"con:*?\"<>|", "con@3a@2a@3f@22@3c@3e@7c"},
      {std::string("tab\there"), "tab@09here"},
      // Names of Windows' devices, in any case; longer names are files as any other.
      {"nul", "@6eul"},
      {"CON", "@43ON"},
      {"Com1", "@43om1"},
      {"lpt9", "@6cpt9"},
      {"aux", "@61ux"},
      {"prn", "@70rn"},
      {"com0", "com0"},
      {"console", "console"},
      {"nul ", "nul@20"},
  };
  // Each case is checked in both directions, so every stem must decode back to exactly its name.
  for (const auto& c : cases) {
    EXPECT_EQ(FileStemOfName(c.name), c.stem) << c.name;
    EXPECT_EQ(NameOfFileStem(c.stem), c.name) << c.stem;
    // TableNameOfFile only strips the ".sql" extension: the stem it returns stays escaped.
    EXPECT_EQ(TableNameOfFile(c.stem + ".sql"), c.stem);
  }
  // A 64-character stem passes. A 100-character stem is refused, and the returned optional holds
  // the reason text.
  EXPECT_FALSE(FileStemProblem(std::string(64, 'x')));
  EXPECT_THAT(*FileStemProblem(std::string(100, '.')), HasSubstr("too long for a file name"));
}

// A backtick inside a name is doubled within the surrounding backticks. UnquoteNames accepts only
// names that are all backticked and separated by bare commas. Empty text, an unquoted name, a
// trailing comma, an unclosed quote or a space before a comma each give an empty optional.
TEST(SqlNames, QuotedNamesReadBack) {
  EXPECT_EQ(QuoteName("a`b"), "`a``b`");
  EXPECT_EQ(QuoteNames({"id", "my col", "x`y"}), "`id`,`my col`,`x``y`");
  EXPECT_THAT(*UnquoteNames("`id`,`my col`,`x``y`"), ElementsAre("id", "my col", "x`y"));
  for (const char* broken : {"", "id", "`id`,", "`id", "`a` ,`b`"}) EXPECT_FALSE(UnquoteNames(broken)) << broken;
}

TEST(ClientScript, StatementsEndAtTheDelimiterOutsideQuotesAndComments) {
  const struct {
    std::string script;
    std::vector<std::string> statements;
  } cases[] = {
      {"SELECT 1;\nSELECT 2;\n", {"SELECT 1", "SELECT 2"}},
      {"SELECT 'a;b', \"c;d\", `e;f`;", {"SELECT 'a;b', \"c;d\", `e;f`"}},
      {"SELECT 'it\\'s;';", {"SELECT 'it\\'s;'"}},
      {"-- note; here\n# and; here\n/* and; here */ SELECT 3;", {"SELECT 3"}},
      {"SELECT 1 /* inner; comment */ + 1;", {"SELECT 1 /* inner; comment */ + 1"}},
      {"SELECT 4 -- inner; comment\n;", {"SELECT 4 -- inner; comment"}},
      {"SELECT 5 /* a */\n;", {"SELECT 5 /* a */\n"}},
      {"/*!40101 SET NAMES utf8mb4 */;", {"/*!40101 SET NAMES utf8mb4 */"}},
      {"DELIMITER ;;\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END;;\nDELIMITER ;\nSELECT 5;",
       {"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 2; END", "SELECT 5"}},
      {"SELECT\n  6\n;", {"SELECT\n  6\n"}},
      {"SELECT 7", {"SELECT 7"}},
      // A statement that ends in a line comment comes back without the line break written for it.
      {ScriptLine("SELECT 8 -- last; words") + DelimiterLine(";;") + ScriptLine("SELECT 9 # x", ";;"),
       {"SELECT 8 -- last; words", "SELECT 9 # x"}},
      {"  \n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptStatements(c.script), c.statements) << c.script;
  // An unclosed quote, backtick or comment, or a DELIMITER line with no value, makes the whole
  // result empty, not a partial list.
  for (const char* open : {"SELECT 'a;", "SELECT `a;", "/* open", "DELIMITER \nSELECT 1;"})
    EXPECT_FALSE(ScriptStatements(open)) << open;
}

// The table definition holds ';' and '--' inside a default value, and a data column name contains
// a backtick. Both triggers' bodies hold ';;' inside a string and a comment, so the writer has to
// pick a delimiter that quoting keeps apart. The second trigger's context has an empty SQL mode.
TTableContents Table() {
  TTableContents table{"line-items", "line-items", TTableKind::Table, {}, std::nullopt, {}, {}};
  table.definition.create = "CREATE TABLE `line-items` (\n  `id` int(11) NOT NULL,\n  `note` text DEFAULT 'a;b -- c'\n)";
  table.dataColumns = std::vector<std::string>{"id", "hidden `x`"};
  table.triggers = {{{ContextStatement("STRICT_TRANS_TABLES", "utf8mb3", "utf8mb3_general_ci")},
                     "CREATE DEFINER=`a b`@`%` TRIGGER t1 BEFORE INSERT ON `line-items` FOR EACH ROW BEGIN\n"
                     "  SET NEW.note = 'x;;y'; -- done;;\nEND"},
                    {{ContextStatement("", "utf8mb4", "utf8mb4_general_ci")},
                     "CREATE TRIGGER `t2` AFTER DELETE ON `line-items` FOR EACH ROW DELETE FROM log"}};
  return table;
}

TEST(BackupFiles, ATableFileReadsBackAsWritten) {
  TTableContents sequence{"seq", "seq", TTableKind::Sequence, {}, std::nullopt, {}, {}};
  sequence.definition.create = "CREATE SEQUENCE `seq` start with 1 minvalue 1 maxvalue 99 increment by 1 nocache";
  sequence.sequenceState = "DO SETVAL(`seq`, 12, 0, 0)";
  TTableContents view{"v", "v", TTableKind::View, {}, std::nullopt, {}, {}};
  view.definition = {{ContextStatement(std::nullopt, "utf8mb3", "utf8mb3_general_ci")},
                     "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW `v` AS "
                     "select ';' AS `x`"};
  // The same round trip is run for a plain table, a sequence with its saved state, and a view with
  // a context.
  for (const auto& table : {Table(), sequence, view}) {
    SCOPED_TRACE(table.name);
    const std::string text = TableFileText(table);
    const TTableContents read = ReadTableFile(text, table.name, table.fileStem);
    EXPECT_EQ(read.kind, table.kind);
    EXPECT_EQ(read.definition.create, table.definition.create);
    EXPECT_EQ(read.dataColumns, table.dataColumns);
    EXPECT_EQ(read.sequenceState, table.sequenceState);
    ASSERT_EQ(read.triggers.size(), table.triggers.size());
    for (std::size_t i = 0; i < table.triggers.size(); ++i) {
      EXPECT_EQ(read.triggers[i].create, table.triggers[i].create);
      // Contains is used because the context read back may hold more statements than the one
      // written.
      EXPECT_THAT(read.triggers[i].context, ::testing::Contains(table.triggers[i].context[0]));
    }
  }
  // Trigger bodies contain ';', so the file switches to ';;' before writing them.
  EXPECT_THAT(TableFileText(Table()), HasSubstr("\nDELIMITER ;;\n"));
}

TEST(BackupFiles, AFileOfAnOlderBackupHoldsOnlyItsCreate) {
  // A file holding only the CREATE statement is still accepted. It has no data-column list, so
  // that optional stays empty.
  const TTableContents read = ReadTableFile("CREATE TABLE `t` (x INT);\n", "t", "t");
  EXPECT_EQ(read.definition.create, "CREATE TABLE `t` (x INT)");
  EXPECT_FALSE(read.dataColumns);
}

// A table file may hold only its own backticked CREATE plus what the writer adds. The name must
// match exactly, so `tt` and unquoted t are refused. Any other statement, a second CREATE, or
// SETVAL on a plain table is refused. So are a columns line that does not parse, an unclosed
// quote, and a CREATE that fills the table with SELECT, copies with LIKE, or sets a DIRECTORY,
// even inside a versioned comment.
TEST(BackupFiles, AFileThatDoesMoreThanMakeItsTableIsRefused) {
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"DROP DATABASE mysql;", "does not define the table t"},
      {"CREATE TABLE `u` (x INT);", "does not define the table t"},
      {"CREATE TABLE `tt` (x INT);", "does not define the table t"},
      {"CREATE TABLE t (x INT);", "does not define the table t"},
      {"CREATE TABLE `t` (x INT);\nDROP DATABASE mysql;", "not part of the table's backup: DROP DATABASE mysql"},
      {"CREATE TABLE `t` (x INT);\nSET GLOBAL general_log = 1;", "not part of the table's backup"},
      {"CREATE TABLE `t` (x INT);\nDO SETVAL(`t`, 1, 0, 0);", "not part of the table's backup"},
      {"CREATE TABLE `t` (x INT);\nCREATE TABLE `t` (y INT);", "not part of the table's backup"},
      {"CREATE TABLE `t` (x INT);\n-- Columns of the data file: x\n", "list of the data file's columns"},
      {"CREATE TABLE `t` (x 'INT);", "not closed"},
      {"CREATE TABLE `t` SELECT * FROM mysql.global_priv;", "fills the table with a SELECT"},
      {"CREATE TABLE `t` (x INT) ENGINE=InnoDB select User from mysql.user;", "fills the table with a SELECT"},
      {"CREATE TABLE `t` LIKE `mysql`.`user`;", "copies another table with LIKE"},
      {"CREATE TABLE `t` (x INT) DATA DIRECTORY='/etc';", "places the table's files with a DIRECTORY option"},
      {"CREATE TABLE `t` (x INT) ENGINE=MyISAM INDEX DIRECTORY = '/tmp';", "with a DIRECTORY option"},
      {"CREATE TABLE `t` (x INT) /*!50100 DATA DIRECTORY='/etc' */;", "with a DIRECTORY option"},
  };
  // ADD_FAILURE runs only when ReadTableFile returns. A throw of any type other than
  // TBackupFileProblem leaves this loop and fails the test.
  for (const auto& c : cases) {
    try {
      ReadTableFile(c.text, "t", "t");
      ADD_FAILURE() << c.text;
    } catch (const TBackupFileProblem& problem) {
      EXPECT_THAT(problem.what(), HasSubstr(c.problem)) << c.text;
    }
  }
}

// The words those refusals look for may stand in names, texts and a CHECK as the server writes them.
TEST(BackupFiles, ATableDefinitionMayNameTheRefusedWordsInsideQuotesAndChecks) {
  // The refusal checks skip text inside backticked and double-quoted names and inside strings,
  // including doubled and backslash-escaped quotes. A LIKE within a CHECK constraint is allowed.
  for (const char* create : {
           "CREATE TABLE `t` (`select` INT, `like` INT, `data directory` INT)",
           "CREATE TABLE `t` (n VARCHAR(9) DEFAULT 'SELECT', m TEXT COMMENT 'it''s LIKE a DATA DIRECTORY')",
           "CREATE TABLE `t` (n VARCHAR(9) DEFAULT 'a\\' select', CONSTRAINT `c` CHECK (`n` like 'a%'))",
           "CREATE TABLE `t` (`a``select` INT, \"select\" INT)",
       }) {
    EXPECT_NO_THROW(ReadTableFile(std::string(create) + ";\n", "t", "t")) << create;
  }
}

TEST(BackupFiles, TheDatabaseFileKeepsCharacterSetRoutinesAndEvents) {
  TDatabaseContents contents;
  contents.characterSet = "latin1";
  contents.collation = "latin1_swedish_ci";
  contents.routines = {{{ContextStatement("", "utf8mb4", "utf8mb4_general_ci")},
                        "CREATE DEFINER=`root`@`localhost` FUNCTION `f`(x INT) RETURNS int(11)\nRETURN x + 1"},
                       {{ContextStatement("ANSI_QUOTES", "utf8mb4", "utf8mb4_general_ci")},
                        "CREATE DEFINER=`root`@`localhost` PROCEDURE `p`()\nBEGIN SELECT 1; SELECT \"2\"; END"}};
  contents.events = {{{ContextStatement("", "utf8mb4", "utf8mb4_general_ci", "+00:00")},
                      "CREATE DEFINER=`root`@`localhost` EVENT `e` ON SCHEDULE EVERY 1 DAY ON COMPLETION NOT "
                      "PRESERVE DISABLE DO DELETE FROM t"}};
  TDatabaseContents read;
  // The database name is needed only to write the file. Reading fills the given contents from the
  // text alone.
  ReadDatabaseFile(DatabaseFileText("my shop", contents), read);
  EXPECT_EQ(read.characterSet, "latin1");
  EXPECT_EQ(read.collation, "latin1_swedish_ci");
  ASSERT_EQ(read.routines.size(), 2u);
  EXPECT_EQ(read.routines[1].create, contents.routines[1].create);
  // Routine order is kept, so index 1 is the procedure whose ANSI_QUOTES context must come back
  // with it.
  EXPECT_THAT(read.routines[1].context, ::testing::Contains(contents.routines[1].context[0]));
  ASSERT_EQ(read.events.size(), 1u);
  EXPECT_EQ(read.events[0].create, contents.events[0].create);
  // The event's fourth context argument comes back as a time_zone setting.
  EXPECT_THAT(read.events[0].context, ::testing::Contains(HasSubstr("time_zone = '+00:00'")));

  TDatabaseContents refused;
  // A database file that creates a table or grants privileges is refused with the same exception
  // type as a table file.
  EXPECT_THROW(ReadDatabaseFile("CREATE TABLE `t` (x INT);", refused), TBackupFileProblem);
  EXPECT_THROW(ReadDatabaseFile("GRANT ALL ON *.* TO x;", refused), TBackupFileProblem);
}

}  // namespace
}  // namespace sorvane
