// Name lists, folders in SQL, failure texts and the names that may not reach a statement.
#include "engine/BatchConventions.h"

#include <gtest/gtest.h>

#include "support/Failure.h"

namespace sorvane {
namespace {

// Items holding a space, comma, quote or tab, and the empty item, are wrapped in double quotes
// with inner quotes doubled; "say \"hi\"" becomes "\"say \"\"hi\"\"\"".
TEST(CommaJoin, QuotesOnlyItemsThatNeedIt) {
  const struct {
    std::vector<std::string> names;
    std::string joined;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"orders"}, "orders"},
      {{"a", "b"}, "a,b"},
      {{"first", "mid dle", "last"}, "first,\"mid dle\",last"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"a,b", "c"}, "\"a,b\",c"},
      {{"tab\there"}, "\"tab\there\""},
      {{"orders+READ", "items+READ"}, "orders+READ,items+READ"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommaJoin(c.names), c.joined);
}

// The text is the kind, "--", the message and the suffix, with nothing between them; any other
// exception gets the kind Exception.
TEST(FailureText, JoinsKindMessageAndSuffixWithoutBlanks) {
  EXPECT_EQ(FailureText(Failure("EDatabaseError", "Table 'x' doesn't exist"), " while BackupDB"),
            "EDatabaseError--Table 'x' doesn't exist while BackupDB");
  EXPECT_EQ(FailureText(Failure("EFileUtilsError", "Unable to create directory")),
            "EFileUtilsError--Unable to create directory");
  EXPECT_EQ(FailureText(std::runtime_error("boom"), "."), "Exception--boom.");
}

// Each of these characters is refused in database names, table names and folders alike.
TEST(RefusedNames, TextsThatWouldChangeAStatementAreRefused) {
  for (const char* name : {"sh;op", "it's", "a\"b", "a`b", "a\\b", "a#b", "a--b", "a/*b", "a\nb", "a\rb", "a\x01"}) {
    EXPECT_TRUE(RefusalOfDatabaseName(name)) << name;
    EXPECT_TRUE(RefusalOfTableName(name)) << name;
    EXPECT_TRUE(RefusalOfFolder(name)) << name;
  }
}

// A name becomes part of a folder or file name, a dot would name another database's table, and
// a query would rewrite a parameter or a macro.
TEST(RefusedNames, NamesHoldNoDotSeparatorParameterOrMacro) {
  // These are refused as names but allowed as folders, where slashes, colons and dots are
  // ordinary.
  for (const char* name : {"mysql.user", "..", "a/b", "../../etc", "a:b", "a%b"}) {
    EXPECT_TRUE(RefusalOfDatabaseName(name)) << name;
    EXPECT_TRUE(RefusalOfTableName(name)) << name;
    EXPECT_FALSE(RefusalOfFolder(name)) << name;
  }
}

TEST(RefusedNames, OrdinaryNamesAndFoldersPass) {
  // The empty table name is not refused.
  for (const char* name : {"shop", "orders", "my table", "a-b", "x+y", "t$1", "Ünïcode", ""})
    EXPECT_FALSE(RefusalOfTableName(name)) << name;
  // Drive letters, spaces, parentheses and a trailing slash are all accepted in folders.
  for (const char* folder : {"c:/MySqlBackup/shop060619", "/home/u/MySqlBackup", "/tmp/tempvideodatatempvideodata/",
                             "d:/work/", "/srv/backups (old)/x"})
    EXPECT_FALSE(RefusalOfFolder(folder)) << folder;
}

TEST(RefusedNames, MessageNamesTheTextAndWhatItHolds) {
  // The message quotes the name and the character that caused the refusal.
  EXPECT_EQ(*RefusalOfDatabaseName("sh;op"),
            "The database name \"sh;op\" holds \";\", which would change the statements sent to the server. "
            "Nothing was sent.");
}

}  // namespace
}  // namespace sorvane
