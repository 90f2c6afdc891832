// Backup and restore on today's servers, which no longer keep table files: definition files
// written by the program, data files carried by the program or written and read by the server
// itself; each test runs both ways.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFolder.h"
#include "engine/LocalDate.h"
#include "tests/NativePaths.h"
#include "tests/TestFiles.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace fs = std::filesystem;

// The parameter, "program" or "server", is given to SetDataFiles and chooses who writes and reads
// the data files. Every test starts from the same tables and their checksums taken in SetUp.
class ExportLayout : public EngineOnServer, public ::testing::WithParamInterface<std::string> {
 protected:
  bool ByServer() const { return GetParam() == "server"; }
  void SetUp() override {
    EngineOnServer::SetUp();
    engine_.SetDataFiles(GetParam());
    // Several engines, NULLs, binary and non-ASCII bytes, tabs, line breaks and backslashes
    // inside values, a foreign key, a view and an empty table.
    Admin("CREATE TABLE " + db_ + ".parent (id INT PRIMARY KEY, raw VARBINARY(40), note TEXT) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".parent VALUES (1, 0x00090A0D5C27FF22, 'tab\\there\\nline \\\\ back'),"
          "(2, NULL, NULL), (3, '', 'caf\\xE9 \\0 zero')");
    Admin("CREATE TABLE " + db_ + ".child (id INT PRIMARY KEY, parent_id INT, "
          "FOREIGN KEY (parent_id) REFERENCES parent(id)) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".child VALUES (10, 1), (11, 3)");
    Admin("CREATE TABLE " + db_ + ".plain (x INT, s VARCHAR(20)) ENGINE=MyISAM");
    // The values hold ";", "--" and "#", which a statement splitter could take for an end or a
    // comment.
    Admin("INSERT INTO " + db_ + ".plain VALUES (1, 'a;b'), (2, '-- not a comment'), (NULL, '#hash')");
    Admin("CREATE TABLE " + db_ + ".crash (x DOUBLE) ENGINE=Aria");
    Admin("INSERT INTO " + db_ + ".crash VALUES (1.5), (-2.25e10)");
    // Types whose values a data file holds as text, which a load must not take for their binary form.
    Admin("ALTER TABLE " + db_ + ".crash ADD COLUMN u UUID, ADD COLUMN ip4 INET4, ADD COLUMN ip6 INET6");
    // Only the row with x = 1.5 has x > 0. The row with -2.25e10 keeps NULL in all three columns,
    // so both a value and a NULL of each type go through the files.
    Admin("UPDATE " + db_ + ".crash SET u = '123e4567-e89b-12d3-a456-426655440000', ip4 = '10.0.0.1', "
          "ip6 = '::ffff:1.2.3.4' WHERE x > 0");
    Admin("CREATE TABLE " + db_ + ".nothing (x INT) ENGINE=InnoDB");
    // The view keeps the parent rows with id 1 and 2, hence the count of "2" checked after a
    // restore.
    Admin("CREATE VIEW " + db_ + ".shown AS SELECT id, note FROM " + db_ + ".parent WHERE id < 3");
    // Taken after the fixture's data is in place. Each restore is compared against these.
    checksums_ = Checksums();
  }

  // Only the five base tables are summed. The view is checked through its row count instead.
  std::map<std::string, std::string> Checksums() {
    std::map<std::string, std::string> sums;
    for (const char* table : {"parent", "child", "plain", "crash", "nothing"})
      sums[table] = AdminRows("CHECKSUM TABLE " + db_ + "." + table)[0][1];
    return sums;
  }
  void ExpectRestoredAsBackedUp() {
    EXPECT_EQ(Checksums(), checksums_);
    EXPECT_EQ(AdminRows("SELECT COUNT(*) FROM " + db_ + ".shown")[0][0], "2");
    EXPECT_THAT(AdminRows("SELECT HEX(raw) FROM " + db_ + ".parent WHERE id = 1")[0][0], "00090A0D5C27FF22");
    // This insert succeeds only if parent 2 came back and the foreign key still refers to it.
    // Admin asserts that it succeeds.
    Admin("INSERT INTO " + db_ + ".child VALUES (12, 2)");
  }
  // No table of the test's database is locked or in use by the engine's connection.
  void ExpectNothingLocked() {
    // In_use counts the locks and uses on each open table, so any table the engine left locked
    // shows up here.
    EXPECT_THAT(AdminRows("SHOW OPEN TABLES FROM " + db_ + " WHERE In_use > 0"), IsEmpty());
  }
  std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
  }

  std::map<std::string, std::string> checksums_;
  TScratchFolder scratch_;
};

TEST_P(ExportLayout, FolderBackupAndRestoreGiveBackEveryTable) {
  // With true, the backup goes into a subfolder named by the database and today's date. The tests
  // passing false find the files directly in the scratch folder.
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), true)) << ui_.messages.at(0).text;
  const std::string folder = NativeJoin(scratch_.Path(), db_ + TodayYymmdd());
  // Each table and the view get a definition file. Only tables get a data file, and the database
  // has a file of its own.
  EXPECT_THAT(Sorted(TableFilesIn(folder)),
              ElementsAre("child.sql", "crash.sql", "nothing.sql", "parent.sql", "plain.sql", "shown.sql"));
  EXPECT_TRUE(fs::exists(folder + "/parent.txt"));
  EXPECT_FALSE(fs::exists(folder + "/shown.txt"));
  EXPECT_TRUE(fs::exists(folder + "/database.objects.sql"));
  // 67 bytes: 19 for "SET NAMES utf8mb4;\n", 28 for "SET FOREIGN_KEY_CHECKS = 0;\n", and 20 for
  // "CREATE TABLE `plain`".
  EXPECT_EQ(ReadText(folder + "/plain.sql").substr(0, 67),
            "SET NAMES utf8mb4;\nSET FOREIGN_KEY_CHECKS = 0;\nCREATE TABLE `plain`");
  EXPECT_THAT(ReadText(folder + "/plain.sql"), EndsWith(";\n-- Columns of the data file: `x`,`s`\n"));
  // Whichever connection reads the rows (a further one's statements are marked with its number).
  EXPECT_THAT(ui_.monitorLines, Contains(EndsWith(ByServer() ? "SELECT `id`,`raw`,`note` FROM `parent` INTO OUTFILE '" +
                                                         InSql(folder) + "/parent.txt' CHARACTER SET binary"
                                                   : "SELECT `id`,`raw`,`note` FROM `parent`")));
  ExpectNothingLocked();

  Admin("DROP DATABASE " + db_);
  ASSERT_TRUE(engine_.RestoreDB(db_, folder, TableFilesIn(folder))) << ::testing::PrintToString(MessageTexts());
  EXPECT_THAT(ui_.messages, IsEmpty());
  ExpectRestoredAsBackedUp();
  // The load names the columns it fills, in the order the backup's SELECT listed them.
  EXPECT_THAT(ui_.monitorLines,
              Contains(EndsWith(std::string(ByServer() ? "LOAD DATA INFILE '" : "LOAD DATA LOCAL INFILE '") + InSql(folder) +
                                "/parent.txt' INTO TABLE `parent` CHARACTER SET binary (`id`,`raw`,`note`)")));
}

// A table's name may hold a quote or a backslash: the restore still finds its UUID column, which
// loads as text.
TEST_P(ExportLayout, ATextTypedColumnLoadsWhateverTheTableIsCalled) {
  // The quote and the backslash in the name must survive quoting in every statement of both the
  // backup and the restore.
  const std::string table = db_ + ".`it's a\\b`";
  Admin("CREATE TABLE " + table + " (id INT PRIMARY KEY, u UUID)");
  Admin("INSERT INTO " + table + " VALUES (1, '123e4567-e89b-12d3-a456-426655440000'), (2, NULL)");
  const std::string sum = AdminRows("CHECKSUM TABLE " + table)[0][1];
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false)) << ::testing::PrintToString(MessageTexts());
  Admin("DELETE FROM " + table);
  EXPECT_TRUE(engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path())))
      << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(AdminRows("CHECKSUM TABLE " + table)[0][1], sum);
}

// The restore unpacks into the work folder and removes it afterwards.
TEST_P(ExportLayout, SingleFileBackupAndRestore) {
  const std::string archive = scratch_ / "backup.zip";
  ASSERT_TRUE(engine_.BackupDbToFile(db_, archive, "")) << ui_.messages.at(0).text;
  Admin("DROP DATABASE " + db_);
  ASSERT_TRUE(engine_.RestoreDbFromFile(db_, archive, scratch_ / "work")) << ui_.messages.at(0).text;
  EXPECT_THAT(ui_.messages, IsEmpty());
  EXPECT_FALSE(fs::exists(scratch_ / "work"));
  ExpectRestoredAsBackedUp();
}

TEST_P(ExportLayout, UnattendedArchiveRestoresToo) {
  engine_.SetDbName(db_);
  engine_.SetSavePath(scratch_.Path());
  ASSERT_TRUE(engine_.AutoBackupDbToFile());
  Admin("DELETE FROM " + db_ + ".child");
  // The unattended backup takes its database and folder from SetDbName and SetSavePath, and names
  // the archive after the database and today's date.
  ASSERT_TRUE(engine_.RestoreDbFromFile(db_, scratch_ / (db_ + TodayYymmdd() + ".zip"), scratch_ / "work"));
  ExpectRestoredAsBackedUp();
}

TEST_P(ExportLayout, MissingDataFileIsRefusedBeforeAnythingIsSent) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false));
  // The restore checks every file the manifest lists before it starts. The monitor is cleared so
  // that the absence of BEGIN proves nothing was sent, and the checksums prove no table changed.
  fs::remove(scratch_ / "crash.txt");
  ui_.monitorLines.clear();
  EXPECT_FALSE(engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path())));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_THAT(ui_.messages[0].text, HasSubstr("crash.txt that the backup's manifest lists is missing"));
  EXPECT_THAT(ui_.monitorLines, Not(Contains("BEGIN")));
  EXPECT_EQ(Checksums(), checksums_);
}

// The server reads its own data files only with the FILE privilege; the program's need none. The
// login is named as the test's database, so that the two ways, run at once, do not share it.
TEST_P(ExportLayout, RestoreByALoginWithoutTheFilePrivilege) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false));
  // The login has every privilege on the test's database but not FILE. The backup was made before
  // the switch, by root.
  Admin("CREATE OR REPLACE USER " + db_ + "@'127.0.0.1'");
  Admin("GRANT ALL ON " + db_ + ".* TO " + db_ + "@'127.0.0.1'");
  engine_.Disconnect();
  engine_.SetLogin(db_);
  ui_.monitorLines.clear();
  Admin("DELETE FROM " + db_ + ".plain");
  EXPECT_EQ(engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path())), !ByServer());
  if (ByServer()) {
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_THAT(ui_.messages[0].text, HasSubstr("cannot read the backup files"));
    // The refusal comes before the database is dropped, so the data the DELETE left stays.
    EXPECT_THAT(ui_.monitorLines, Not(Contains("DROP DATABASE IF EXISTS " + db_)));
  } else {
    EXPECT_THAT(MessageTexts(), IsEmpty());
    ExpectRestoredAsBackedUp();
  }
  engine_.Disconnect();
  Admin("DROP USER " + db_ + "@'127.0.0.1'");
}

TEST_P(ExportLayout, SecondBackupIntoTheSameFolderIsRefusedAndKeepsTheFirst) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), true));
  const std::string folder = NativeJoin(scratch_.Path(), db_ + TodayYymmdd());
  const std::string firstDefinition = ReadText(folder + "/parent.sql");
  // Changing the table would change parent.sql, so finding the first file unchanged shows the
  // refused backup overwrote nothing.
  Admin("ALTER TABLE " + db_ + ".parent ADD COLUMN extra INT");
  ui_.monitorLines.clear();
  EXPECT_FALSE(engine_.BackupDB(db_, scratch_.Path(), true));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            "The backup folder " + folder + " exists already, so no backup of " + db_ + " was made.");
  EXPECT_THAT(ui_.monitorLines, Not(Contains("BEGIN")));
  EXPECT_EQ(ReadText(folder + "/parent.sql"), firstDefinition);
  ExpectNothingLocked();
  // The connection is still usable after the refusal.
  engine_.RunSql("SELECT 1");
}

TEST_P(ExportLayout, RestoreLoadsWithoutKeyChecksAndTurnsThemBackOn) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false));
  ASSERT_TRUE(engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path())));
  EXPECT_THAT(ui_.monitorLines, Contains("SET UNIQUE_CHECKS=0"));
  EXPECT_THAT(ui_.monitorLines, Contains("SET UNIQUE_CHECKS=1"));
  engine_.OpenQuery("SELECT @@unique_checks, @@foreign_key_checks");
  // Both checks are read back as 1 after the restore.
  EXPECT_THAT(engine_.Query().Rows(), ElementsAre(ElementsAre("1", "1")));
}

// A data file that was changed after the backup and repeats a unique key must not load, whatever
// the table's engine and wherever its table comes in the batch, and the session's checks are on
// again afterwards.
TEST_P(ExportLayout, DataFileWithADuplicateKeyIsRefused) {
  for (const char* engine : {"InnoDB", "MyISAM", "Aria"}) {
    const std::string table = std::string("coded_") + engine;
    Admin("CREATE TABLE " + db_ + "." + table + " (id INT PRIMARY KEY, code CHAR(3), UNIQUE KEY (code)) ENGINE=" +
          engine);
    Admin("INSERT INTO " + db_ + "." + table + " VALUES (1, 'a'), (2, 'b')");
  }
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false));
  for (const char* engine : {"InnoDB", "MyISAM", "Aria"})
    std::ofstream(scratch_ / ("coded_" + std::string(engine) + ".txt"), std::ios::binary | std::ios::app) << "3\ta\n";
  // The manifest is rewritten to match the changed files, so the refusal has to come from the load
  // itself.
  SealBackupAsItIs(scratch_.Path());
  const struct {
    std::vector<std::string> tables;
    std::string damaged;
  } cases[] = {
      {{"coded_InnoDB.sql", "plain.sql"}, "coded_InnoDB"},
      {{"plain.sql", "coded_InnoDB.sql"}, "coded_InnoDB"},
      {{"coded_MyISAM.sql", "plain.sql"}, "coded_MyISAM"},
      {{"plain.sql", "coded_Aria.sql"}, "coded_Aria"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tables[0] + " " + c.tables[1]);
    ui_.messages.clear();
    EXPECT_FALSE(engine_.RestoreDB(db_, scratch_.Path(), c.tables));
    ASSERT_EQ(ui_.messages.size(), 1u);
    // The restore is rolled back, and the one message says so. The damaged table keeps no repeated
    // code, and the session's checks are on again.
    EXPECT_THAT(ui_.messages[0].text, HasSubstr(" while RestoreDB. The database " + db_ + " was put back as it was"));
    EXPECT_THAT(AdminRows("SELECT code FROM " + db_ + "." + c.damaged + " GROUP BY code HAVING COUNT(*) > 1"),
                IsEmpty());
    engine_.OpenQuery("SELECT @@unique_checks, @@foreign_key_checks");
    EXPECT_THAT(engine_.Query().Rows(), ElementsAre(ElementsAre("1", "1")));
  }
}

TEST_P(ExportLayout, BackupByALoginWithoutTheFilePrivilege) {
  Admin("CREATE OR REPLACE USER " + db_ + "@'127.0.0.1'");
  Admin("GRANT ALL ON " + db_ + ".* TO " + db_ + "@'127.0.0.1'");
  engine_.SetLogin(db_);
  // Without FILE, the server's own SELECT … INTO OUTFILE is denied, while the program's way writes
  // the files itself.
  EXPECT_EQ(engine_.BackupDB(db_, scratch_.Path(), true), !ByServer());
  if (ByServer()) {
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_THAT(ui_.messages[0].text, HasSubstr("Access denied"));
    EXPECT_THAT(ui_.messages[0].text, EndsWith(" while BackupDB"));
  } else {
    EXPECT_THAT(MessageTexts(), IsEmpty());
  }
  ExpectNothingLocked();
  engine_.Disconnect();
  Admin("DROP USER " + db_ + "@'127.0.0.1'");
}

// A folder that an earlier version wrote: one CREATE per definition file, data files of every
// visible column (SELECT *), no file of the database.
TEST_P(ExportLayout, FolderOfAnEarlierVersionStillRestores) {
  const std::string folder = scratch_ / "earlier";
  fs::create_directories(folder);
  // Hand-written files: "\N" in kept.txt is a NULL, and the view counts the two rows of kept. The
  // folder is opened to all so the server way can read it.
  WriteText(folder + "/kept.sql", "CREATE TABLE `kept` (\n  `x` int(11) DEFAULT NULL,\n  `s` varchar(5) DEFAULT NULL\n);\n");
  WriteText(folder + "/kept.txt", "1\ta\n2\t\\N\n");
  WriteText(folder + "/seen.sql", "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`localhost` SQL SECURITY DEFINER VIEW "
                                  "`seen` AS select `kept`.`x` AS `x` from `kept`;\n");
  fs::permissions(folder, fs::perms::all);
  ASSERT_TRUE(engine_.RestoreDB(db_, folder, TableFilesIn(folder))) << ::testing::PrintToString(MessageTexts());
  EXPECT_THAT(AdminRows("SELECT x, IFNULL(s, 'null') FROM " + db_ + ".kept ORDER BY x"),
              ElementsAre(ElementsAre("1", "a"), ElementsAre("2", "null")));
  EXPECT_THAT(AdminRows("SELECT COUNT(*) FROM " + db_ + ".seen"), ElementsAre(ElementsAre("2")));
}

// Each test runs once per way, and its name ends in the way's name.
INSTANTIATE_TEST_SUITE_P(Ways, ExportLayout, ::testing::Values("program", "server"),
                         [](const auto& way) { return way.param; });

}  // namespace
}  // namespace sorvane::testing
