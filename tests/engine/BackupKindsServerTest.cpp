// Databases of the kinds people run, each backed up and restored against the real server and
// compared whole before and after: the rows of every table, every object's definition as the
// server describes it, the database's character set and collation. The same backup folder
// replayed with the standard client and mariadb-import gives the same database.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFileNames.h"
#include "engine/BackupFolder.h"
#include "engine/LocalDate.h"
#include "tests/ShellRun.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;
using TRows = std::vector<std::vector<std::string>>;

// One kind of database to back up: the SQL that builds it and the character set it is made with.
struct TDatabaseKind {
  // The label shown by SCOPED_TRACE, so a failed expectation names the kind it came from.
  const char* kind;
  // Appended as is to CREATE DATABASE in Make, so it must be a valid clause; Described compares it
  // back through information_schema.SCHEMATA.
  const char* characterSet;  // of the database: CHARACTER SET … COLLATE …
  // Run one by one through Admin after USE, in this order, so each statement may rely on the ones
  // before it: a table before its INSERT, a sequence before the table whose default calls NEXTVAL
  // on it.
  std::vector<std::string> statements;  // run in the database
};

// Seven kinds; the failed-restore test picks index 5, the triggers, routines and events kind, by
// position, so inserting a kind before it changes that test.
const TDatabaseKind kKinds[] = {
    {"names the server allows", "CHARACTER SET latin1 COLLATE latin1_swedish_ci",
     {"CREATE TABLE `order` (`group` INT PRIMARY KEY, `key` VARCHAR(10))",
      "INSERT INTO `order` VALUES (1, 'a'), (2, 'b')",
      "CREATE TABLE `line-items` (`my col` INT, `x-y` TEXT)", "INSERT INTO `line-items` VALUES (1, 'tab\\there')",
      "CREATE TABLE `my table` (x INT)", "INSERT INTO `my table` VALUES (7)",
      "CREATE TABLE `Ünïcode 表` (`ü` VARCHAR(5)) CHARACTER SET utf8mb4", "INSERT INTO `Ünïcode 表` VALUES ('表x')",
      "CREATE TABLE `a/b\\\\c` (x INT)", "INSERT INTO `a/b\\\\c` VALUES (3)",
      "CREATE TABLE `mysql.user` (x INT)", "INSERT INTO `mysql.user` VALUES (4)",
      "CREATE TABLE `it's ``q``` (x INT)", "INSERT INTO `it's ``q``` VALUES (5)",
      "CREATE TABLE `..` (x INT)", "CREATE TABLE `x:y%z;--` (x INT)",
      "CREATE TABLE `con` (x INT)", "INSERT INTO `con` VALUES (6)", "CREATE TABLE `NUL` (x INT)",
      "CREATE VIEW `select` AS SELECT `group` FROM `order`"}},
    {"invisible and generated columns", "CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci",
     {"CREATE TABLE t (id INT PRIMARY KEY, secret INT INVISIBLE DEFAULT 7, g INT AS (id * 2) VIRTUAL, "
      "p INT AS (id + 1) PERSISTENT, note VARCHAR(10) INVISIBLE)",
      "INSERT INTO t (id, secret, note) VALUES (1, 42, 'kept'), (2, NULL, NULL)"}},
    {"sequences with their state", "CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci",
     {"CREATE SEQUENCE s START WITH 100 INCREMENT BY 5 NOCACHE", "DO NEXTVAL(s)", "DO NEXTVAL(s)",
      "CREATE SEQUENCE cached", "DO NEXTVAL(cached)",
      "CREATE TABLE uses (id INT DEFAULT NEXTVAL(s))", "INSERT INTO uses VALUES (DEFAULT)"}},
    {"partitioned and system-versioned tables", "CHARACTER SET utf8mb3 COLLATE utf8mb3_bin",
     {"CREATE TABLE parts (id INT, y INT) PARTITION BY RANGE (y) "
      "(PARTITION p0 VALUES LESS THAN (2000), PARTITION p1 VALUES LESS THAN MAXVALUE)",
      "INSERT INTO parts VALUES (1, 1999), (2, 2024)",
      "CREATE TABLE versioned (id INT PRIMARY KEY, v VARCHAR(5)) WITH SYSTEM VERSIONING",
      "INSERT INTO versioned VALUES (1, 'old'), (2, 'two')", "UPDATE versioned SET v = 'new' WHERE id = 1",
      "DELETE FROM versioned WHERE id = 2"}},
    {"views on views", "CHARACTER SET latin1 COLLATE latin1_general_ci",
     {"CREATE TABLE z_base (x INT)", "INSERT INTO z_base VALUES (1), (2), (3)",
      "CREATE VIEW m_mid AS SELECT x FROM z_base WHERE x > 1",
      "CREATE VIEW a_top AS SELECT COUNT(*) AS n FROM m_mid",
      "CREATE SQL SECURITY INVOKER VIEW b_checked AS SELECT x FROM z_base WHERE x < 3 WITH CHECK OPTION",
      // A definer that no longer exists: the server makes the view again with a warning.
      "CREATE DEFINER=`gone`@`%` SQL SECURITY INVOKER VIEW orphan AS SELECT x FROM z_base",
      "CREATE DEFINER=`gone`@`%` SQL SECURITY DEFINER VIEW orphan_definer AS SELECT x FROM z_base"}},
    {"triggers, routines and events", "CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci",
     {"CREATE TABLE orders (id INT PRIMARY KEY, total INT, stamped INT)",
      "CREATE TABLE audit (what VARCHAR(40))",
      "INSERT INTO orders VALUES (1, 10, 0), (2, 20, 0)",
      "CREATE TRIGGER stamp BEFORE INSERT ON orders FOR EACH ROW SET NEW.stamped = NEW.stamped + 1",
      "CREATE TRIGGER stamp_again BEFORE INSERT ON orders FOR EACH ROW FOLLOWS stamp "
      "BEGIN\n  -- a comment; with a semicolon\n  SET NEW.stamped = NEW.stamped * 10;\nEND",
      "CREATE TRIGGER log AFTER DELETE ON orders FOR EACH ROW INSERT INTO audit VALUES (CONCAT('gone ', OLD.id))",
      "CREATE DEFINER=`gone`@`%` TRIGGER kept_total BEFORE UPDATE ON orders FOR EACH ROW SET NEW.total = OLD.total",
      "CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC RETURN x * 2",
      "CREATE VIEW doubled AS SELECT id, twice(total) AS t2 FROM orders",
      "SET sql_mode = ''",
      "CREATE PROCEDURE fill(IN n INT)\nBEGIN\n  DECLARE i INT DEFAULT 0; /* counts; up */\n"
      "  WHILE i < n DO SET i = i + 1; END WHILE;\n  SELECT 'a;b', i;\nEND",
      "SET sql_mode = DEFAULT",
      "CREATE PROCEDURE tail_comment() SELECT 1 -- the body ends in a comment",
      "CREATE EVENT nightly ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00' DISABLE "
      "COMMENT 'kept off' DO DELETE FROM audit",
      "CREATE EVENT hourly ON SCHEDULE EVERY 1 HOUR STARTS '2030-01-01 00:00:00' ON COMPLETION PRESERVE ENABLE "
      "DO INSERT INTO audit VALUES ('tick')"}},
    {"foreign keys between tables", "CHARACTER SET utf8mb4 COLLATE utf8mb4_bin",
     {"CREATE TABLE b_parent (id INT PRIMARY KEY) ENGINE=InnoDB",
      "CREATE TABLE a_child (id INT PRIMARY KEY, parent INT, FOREIGN KEY (parent) REFERENCES b_parent (id) "
      "ON DELETE CASCADE) ENGINE=InnoDB",
      "INSERT INTO b_parent VALUES (1), (2)", "INSERT INTO a_child VALUES (10, 1), (20, 2)"}},
};

// Tests run against a live server through the engine; db_, Admin, AdminRows, ui_ and engine_ come
// from EngineOnServer.
class BackupKinds : public EngineOnServer {
 protected:
  void SetUp() override {
    EngineOnServer::SetUp();
    // Views, triggers, routines and events keep the connection's character set, which Described
    // compares, and names such as `Ünïcode 表` must reach the server unchanged.
    Admin("SET NAMES utf8mb4");
  }
  void Make(const TDatabaseKind& kind) {
    // Every kind reuses the same db_, so the previous kind's database is dropped first.
    Admin("DROP DATABASE IF EXISTS " + db_);
    Admin("CREATE DATABASE " + db_ + " " + kind.characterSet);
    Admin("USE " + db_);
    for (const auto& statement : kind.statements) Admin(statement);
  }

  // Everything the server says about the database, as rows to compare.
  std::map<std::string, TRows> Described() {
    // What information_schema describes of the database ("DB" stands for its name).
    static const std::pair<const char*, const char*> kDescriptions[] = {
        {"schema", "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                   "WHERE SCHEMA_NAME = 'DB'"},
        {"tables", "SELECT TABLE_NAME, TABLE_TYPE, ENGINE, TABLE_COLLATION, CREATE_OPTIONS, TABLE_COMMENT "
                   "FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'DB' ORDER BY 1"},
        {"columns", "SELECT TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, COLUMN_DEFAULT, IS_NULLABLE, COLUMN_TYPE, EXTRA, "
                    "GENERATION_EXPRESSION, COLLATION_NAME, COLUMN_KEY FROM information_schema.COLUMNS "
                    "WHERE TABLE_SCHEMA = 'DB' ORDER BY 1, 3"},
        {"views", "SELECT TABLE_NAME, VIEW_DEFINITION, CHECK_OPTION, DEFINER, SECURITY_TYPE, CHARACTER_SET_CLIENT, "
                  "COLLATION_CONNECTION, ALGORITHM FROM information_schema.VIEWS WHERE TABLE_SCHEMA = 'DB' ORDER BY 1"},
        {"triggers", "SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, ACTION_ORDER, ACTION_STATEMENT, "
                     "ACTION_TIMING, SQL_MODE, DEFINER, CHARACTER_SET_CLIENT, COLLATION_CONNECTION "
                     "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = 'DB' ORDER BY 1"},
        {"routines", "SELECT ROUTINE_NAME, ROUTINE_TYPE, ROUTINE_DEFINITION, SQL_MODE, DEFINER, SECURITY_TYPE, "
                     "CHARACTER_SET_CLIENT, COLLATION_CONNECTION, DTD_IDENTIFIER, IS_DETERMINISTIC "
                     "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = 'DB' ORDER BY 1"},
        {"events", "SELECT EVENT_NAME, DEFINER, TIME_ZONE, EVENT_DEFINITION, EVENT_TYPE, INTERVAL_VALUE, INTERVAL_FIELD, "
                   "SQL_MODE, STARTS, STATUS, ON_COMPLETION, EVENT_COMMENT, CHARACTER_SET_CLIENT "
                   "FROM information_schema.EVENTS WHERE EVENT_SCHEMA = 'DB' ORDER BY 1"},
        {"partitions", "SELECT TABLE_NAME, PARTITION_NAME, PARTITION_METHOD, PARTITION_EXPRESSION, PARTITION_DESCRIPTION "
                       "FROM information_schema.PARTITIONS WHERE TABLE_SCHEMA = 'DB' AND PARTITION_NAME IS NOT NULL "
                       "ORDER BY 1, 2"},
        {"constraints", "SELECT CONSTRAINT_NAME, TABLE_NAME, REFERENCED_TABLE_NAME, DELETE_RULE "
                        "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = 'DB' ORDER BY 1"},
    };
    std::map<std::string, TRows> d;
    for (const auto& [what, query] : kDescriptions) {
      std::string sql = query;
      // Each query holds 'DB' exactly once; it is swapped for the real name before the query runs.
      sql.replace(sql.find("'DB'"), 4, "'" + db_ + "'");
      d[what] = AdminRows(sql);
    }
    // The "tables" rows also list views, so this one loop adds a rows entry for every table and
    // view, and a create entry for each base table.
    for (const auto& row : d["tables"]) {
      // The name is backquoted with inner backquotes doubled, so it's `q` becomes `it's ``q```.
      const std::string table = db_ + ".`" + Doubled(row[0]) + "`";
      if (row[1] == "VIEW") {
        // A view is read with SELECT *, and one that cannot be read records the error text instead
        // of rows.
        d["rows of " + row[0]] = RowsOrRefusal("SELECT * FROM " + table + " ORDER BY 1");
        continue;
      }
      // Column 1 of SHOW CREATE TABLE is the full statement, so options such as partitions,
      // versioning and foreign keys are compared as text.
      d["create " + row[0]] = {{AdminRows("SHOW CREATE TABLE " + table).at(0).at(1)}};
      std::string columns;
      for (const auto& column : d["columns"])
        if (column[0] == row[0]) columns += (columns.empty() ? "`" : ", `") + Doubled(column[1]) + "`";
      // Columns are listed by name, because SELECT * leaves out INVISIBLE columns such as secret
      // and note in table t.
      d["rows of " + row[0]] = AdminRows("SELECT " + columns + " FROM " + table + " ORDER BY 1");
    }
    return d;
  }
  // A view whose definer is gone cannot be read: its refusal stands for its rows.
  TRows RowsOrRefusal(const std::string& sql) {
    // On failure the server's error text becomes the single row, so a refused read compares equal
    // when the same refusal happens before and after.
    if (!admin_->Query(sql, "")) return {{admin_->ErrorText()}};
    auto result = admin_->StoreResult();
    // A statement that returns no result set gives no rows.
    return result ? result->rows : TRows{};
  }
  static std::string Doubled(const std::string& name) {
    std::string out;
    // Example: a`b becomes a``b.
    for (char c : name) out += c == '`' ? std::string("``") : std::string(1, c);
    return out;
  }
  void ExpectSame(const std::map<std::string, TRows>& before) {
    const auto after = Described();
    // A key that is gone after the restore compares as the row "missing" and is named in the
    // failure.
    for (const auto& [what, rows] : before) EXPECT_EQ(after.count(what) ? after.at(what) : TRows{{"missing"}}, rows) << what;
    // The size check catches entries that exist only afterwards, such as the create and rows
    // entries of a table that was not removed.
    EXPECT_EQ(after.size(), before.size());
  }
  std::string SqlOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Read in binary, so the text keeps its bytes exactly as the backup wrote them.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The standard client, keeping the comments inside routine and trigger bodies.
  std::string Client() { return "mariadb --no-defaults --comments --protocol=TCP -h127.0.0.1 -uroot "; }

  // The parent folder of every backup these tests write.
  TScratchFolder scratch_;
};

TEST_F(BackupKinds, EveryKindComesBackEqualThroughARestore) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.kind);
    Make(kind);
    const auto before = Described();
    // With true as its last argument, BackupDB is expected to write into a folder named by the
    // database and today's date under the scratch folder.
    const std::string folder = scratch_ / (db_ + TodayYymmdd());
    // Every kind uses the same folder name, so the previous kind's backup is removed first.
    fs::remove_all(folder);
    ui_.messages.clear();
    // On failure the engine's messages are printed, since they hold the reason.
    ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), true)) << ::testing::PrintToString(MessageTexts());
    // Over the database as it stands (a copy of it is kept meanwhile), then into none at all.
    Admin("CREATE TABLE " + db_ + ".stray (x INT)");
    ASSERT_TRUE(engine_.RestoreDB(db_, folder, TableFilesIn(folder))) << ::testing::PrintToString(MessageTexts());
    ExpectSame(before);
    Admin("DROP DATABASE " + db_);
    // The second restore goes into no database at all and must give the same result as the restore
    // over the existing one.
    ASSERT_TRUE(engine_.RestoreDB(db_, folder, TableFilesIn(folder))) << ::testing::PrintToString(MessageTexts());
    ExpectSame(before);
    // Neither restore may leave a message for the user.
    EXPECT_THAT(MessageTexts(), IsEmpty());
    // The copy of the previous database is gone once the restore succeeded.
    EXPECT_FALSE(fs::exists(scratch_ / (db_ + "-before-restore")));
  }
}

// What a person does by hand: each .sql file through the standard client, the database's own file
// first and the views last, then every data file through mariadb-import.
TEST_F(BackupKinds, TheStandardClientReplaysTheSameFolderToTheSameDatabase) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.kind);
    Make(kind);
    const auto before = Described();
    // Each kind gets its own folder from its index in kKinds, so the partitioned kind writes to
    // replay3.
    const std::string folder = scratch_ / ("replay" + std::to_string(&kind - kKinds));
    ASSERT_TRUE(engine_.BackupDB(db_, folder, false)) << ::testing::PrintToString(MessageTexts());
    Admin("DROP DATABASE " + db_);
    // Created bare, so the replayed files alone must bring back the character set and collation
    // that the schema entry compares.
    Admin("CREATE DATABASE " + db_);
    // Sequences before the tables that take defaults from them, views after the tables.
    std::vector<std::string> sequences, tables, views;
    // Each file's own text decides its group: a CREATE SEQUENCE at the start of a line marks a
    // sequence, " VIEW `" marks a view, and anything else counts as a table.
    for (const auto& file : TableFilesIn(folder)) {
      const std::string sql = SqlOfFile(folder + "/" + file);
      (sql.find("\nCREATE SEQUENCE `") != std::string::npos ? sequences
       : sql.find(" VIEW `") != std::string::npos             ? views
                                                              : tables)
          .push_back(file);
    }
    // Names in descending order put m_mid.sql before a_top.sql, so the view a_top reads is already
    // there.
    std::sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a > b; });  // a_top reads m_mid
    // The database's own file goes first, then the sequences, so a table's DEFAULT NEXTVAL finds
    // its sequence.
    std::vector<std::string> replayed = {"database.objects.sql"};
    replayed.insert(replayed.end(), sequences.begin(), sequences.end());
    replayed.insert(replayed.end(), tables.begin(), tables.end());
    for (const auto& file : replayed) {
      // Stderr is joined to stdout so the client's complaint is shown with the failed status.
      const auto run = RunShell(Client() + db_ + " < " + Quoted(folder + "/" + file) + " 2>&1");
      EXPECT_EQ(run.status, 0) << file << ": " << run.output;
    }
    for (const auto& file : tables) {
      // The data file has the .sql file's name with .txt in place of the last four characters, so
      // orders.sql pairs with orders.txt.
      const std::string data = folder + "/" + file.substr(0, file.size() - 4) + ".txt";
      // A table with no data file is skipped.
      if (!fs::exists(data)) continue;
      // The data file's columns as the table's file names them, for the tables that hide some.
      const std::string sql = SqlOfFile(folder + "/" + file);
      const auto at = sql.find("-- Columns of the data file: ");
      // 29 is the length of "-- Columns of the data file: "; the list runs from there to the end
      // of that line.
      const std::string columns = sql.substr(at + 29, sql.find('\n', at) - at - 29);
      const std::string stem = file.substr(0, file.size() - 4);
      // mariadb-import takes the table's name from the file's; a table whose name was encoded in
      // its file name is loaded by LOAD DATA under its own name instead.
      const auto run =
          stem.find('@') == std::string::npos
              ? RunShell("mariadb-import --no-defaults --protocol=TCP -h127.0.0.1 -uroot --default-character-set=binary "
                         "--ignore-foreign-keys "
                         "--columns=" + Quoted(columns) + " " + db_ + " " + Quoted(data) + " 2>&1")
              : RunShell(Client() + "--default-character-set=binary " + db_ + " <<'END' 2>&1\nSET FOREIGN_KEY_CHECKS = 0;\nLOAD DATA INFILE '" +
                         data + "' INTO TABLE `" + Doubled(NameOfFileStem(stem)) + "` CHARACTER SET binary (" +
                         columns + ");\nEND");
      EXPECT_EQ(run.status, 0) << file << ": " << run.output;
    }
    for (const auto& file : views) {
      const auto run = RunShell(Client() + db_ + " < " + Quoted(folder + "/" + file) + " 2>&1");
      EXPECT_EQ(run.status, 0) << file << ": " << run.output;
    }
    // The triggers, made before the rows load by hand, fired on them (as after mariadb-dump --tab).
    auto expected = before;
    // Only this kind has BEFORE INSERT triggers, and they fire when its rows are loaded by hand,
    // so its rows are expected to differ from before.
    if (std::string(kind.kind) == "triggers, routines and events") {
      expected["rows of orders"] = AdminRows("SELECT id, total, stamped FROM " + db_ + ".orders ORDER BY 1");
      expected["rows of doubled"] = AdminRows("SELECT * FROM " + db_ + ".doubled ORDER BY 1");
      // For each row, stamp sets stamped from 0 to 1 and stamp_again, which FOLLOWS it, multiplies
      // by 10, giving 10 for both rows.
      EXPECT_EQ(expected["rows of orders"], (TRows{{"1", "10", "10"}, {"2", "20", "10"}}));
    }
    ExpectSame(expected);
  }
}

// A restore that fails after the DROP puts back the database it replaced, every object and row
// as it was (the backup is older than the database); one that had nothing to replace leaves none.
TEST_F(BackupKinds, AFailedRestoreLeavesTheDatabaseExactlyAsBefore) {
  // The triggers, routines and events kind.
  Make(kKinds[5]);
  const std::string folder = scratch_ / "backup";
  ASSERT_TRUE(engine_.BackupDB(db_, folder, false)) << ::testing::PrintToString(MessageTexts());
  // Changed after the backup, so a restore that left the backup's contents in place would differ
  // from before.
  Admin("INSERT INTO orders VALUES (3, 30, 0)");
  Admin("CREATE TABLE later (x INT)");
  const auto before = Described();
  const auto tableFiles = TableFilesIn(folder);
  auto withoutOrders = tableFiles;
  // Without orders.sql, the view doubled refers to a table that does not exist.
  std::erase(withoutOrders, "orders.sql");
  const std::string orders = SqlOfFile(folder + "/orders.sql");
  const std::string ordersData = SqlOfFile(folder + "/orders.txt");
  // The trigger now sets a column orders does not have, so the server refuses it.
  const std::string refusedTrigger = std::regex_replace(orders, std::regex("NEW.stamped = NEW.stamped \\+ 1"),
                                                        "NEW.nosuch = 1");
  const struct {
    const char* what;
    std::string ordersSql, ordersTxt;
    std::vector<std::string> files;
  } cases[] = {
      {"a data file that repeats a key", orders, ordersData + "1\t99\t0\n", tableFiles},
      {"a view whose table is missing", orders, ordersData, withoutOrders},
      {"a trigger the server refuses", refusedTrigger, ordersData, tableFiles},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are rewritten for every case, so each case starts from the backup's own content
    // with only its one change.
    std::ofstream(folder + "/orders.sql", std::ios::binary | std::ios::trunc) << c.ordersSql;
    std::ofstream(folder + "/orders.txt", std::ios::binary | std::ios::trunc) << c.ordersTxt;
    // The folder is sealed as it now stands; the second argument is empty when the case restores
    // every file and names orders.sql when the case leaves it out.
    SealBackupAsItIs(folder, c.files == tableFiles ? std::vector<std::string>{} : std::vector<std::string>{"orders.sql"});
    ui_.messages.clear();
    EXPECT_FALSE(engine_.RestoreDB(db_, folder, c.files));
    // Exactly one message reports the failure and that the database was put back.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_THAT(ui_.messages[0].text, HasSubstr(" while RestoreDB. The database " + db_ +
                                                " was put back as it was before the restore."));
    ExpectSame(before);
    // Once the database is back, the kept copy is removed as well.
    EXPECT_FALSE(fs::exists(scratch_ / (db_ + "-before-restore")));
  }

  // Without a database to replace, a failed restore leaves none; without a copy, it says so.
  Admin("DROP DATABASE " + db_);
  ui_.messages.clear();
  EXPECT_FALSE(engine_.RestoreDB(db_, folder, tableFiles));
  EXPECT_THAT(ui_.messages.at(0).text, HasSubstr("did not exist before the restore and was removed again"));
  EXPECT_THAT(AdminRows("SHOW DATABASES LIKE '" + db_ + "'"), IsEmpty());
  Make(kKinds[5]);
  // With no copy kept, the failure can only report that the previous database was not kept.
  engine_.SetKeepPreviousDatabase(false);
  ui_.messages.clear();
  EXPECT_FALSE(engine_.RestoreDB(db_, folder, tableFiles));
  EXPECT_THAT(ui_.messages.at(0).text, HasSubstr("No copy of the database " + db_ + " was kept"));
}

}  // namespace
}  // namespace sorvane::testing
