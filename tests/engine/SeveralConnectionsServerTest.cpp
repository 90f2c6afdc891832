// Backup and restore carrying rows on several connections at once: the rows come back whole, every
// connection's statements reach the monitor marked with its number, and one connection sends
// what the main session alone always sent.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFolder.h"
#include "engine/BackupFileNames.h"
#include "engine/BatchConventions.h"
#include "engine/DataFileWriter.h"
#include "tests/TestFiles.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
namespace fs = std::filesystem;

class SeveralConnections : public EngineOnServer {
 protected:
  void SetUp() override {
    EngineOnServer::SetUp();
    Admin("USE " + db_);  // where the sequence engine's seq_1_to_N tables are found
    // Tables of every engine a backup reads under the lock or from a snapshot, a foreign key whose
    // child sorts and loads before its parent, a trigger that must not fire on the loaded rows.
    Admin("CREATE TABLE " + db_ + ".b_parent (id INT PRIMARY KEY, v VARCHAR(20)) ENGINE=InnoDB");
    Admin("CREATE TABLE " + db_ + ".a_child (id INT PRIMARY KEY, parent INT, UNIQUE KEY (parent, id), "
          "FOREIGN KEY (parent) REFERENCES b_parent (id)) ENGINE=InnoDB");
    Admin("CREATE TABLE " + db_ + ".c_plain (x INT, s TEXT) ENGINE=MyISAM");
    Admin("CREATE TABLE " + db_ + ".d_crash (x DOUBLE) ENGINE=Aria");
    Admin("CREATE TABLE " + db_ + ".e_empty (x INT) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".b_parent SELECT seq, CONCAT('v\\t', seq) FROM seq_1_to_3000");
    Admin("INSERT INTO " + db_ + ".a_child SELECT seq, seq % 3000 + 1 FROM seq_1_to_5000");
    Admin("INSERT INTO " + db_ + ".c_plain SELECT seq, REPEAT('m', seq % 50) FROM seq_1_to_2000");
    Admin("INSERT INTO " + db_ + ".d_crash SELECT seq / 7 FROM seq_1_to_1000");
    Admin("CREATE TRIGGER " + db_ + ".stamp BEFORE INSERT ON " + db_ + ".b_parent FOR EACH ROW SET NEW.v = 'fired'");
    Admin("CREATE VIEW " + db_ + ".shown AS SELECT COUNT(*) AS n FROM " + db_ + ".a_child");
    checksums_ = Checksums();
  }

  std::map<std::string, std::string> Checksums() {
    std::map<std::string, std::string> sums;
    for (const char* table : {"a_child", "b_parent", "c_plain", "d_crash", "e_empty"})
      sums[table] = AdminRows("CHECKSUM TABLE " + db_ + "." + table)[0][1];
    return sums;
  }
  // The position of the first statement the monitor shows that starts with text (after any mark).
  static std::size_t FirstAt(const std::vector<std::string>& statements, const std::string& text) {
    for (std::size_t i = 0; i < statements.size(); ++i)
      if (Unmarked(statements[i]).rfind(text, 0) == 0) return i;
    return statements.size();
  }
  static std::size_t LastAt(const std::vector<std::string>& statements, const std::string& text) {
    std::size_t last = statements.size();
    for (std::size_t i = 0; i < statements.size(); ++i)
      if (Unmarked(statements[i]).rfind(text, 0) == 0) last = i;
    return last;
  }
  static std::string Unmarked(const std::string& statement) {
    if (statement.size() > 4 && statement[0] == '[' && statement[2] == ']') return statement.substr(4);
    return statement;
  }

  std::map<std::string, std::string> checksums_;
  TScratchFolder scratch_;
};

constexpr const char* kWays[] = {"program", "server"};

TEST_F(SeveralConnections, RestoreLoadsTheRowsOnEveryConnectionAndMarksEach) {
  for (const char* way : kWays) {
    SCOPED_TRACE(way);
    engine_.SetDataFiles(way);
    engine_.SetConnections("3");
    const std::string folder = scratch_ / way;
    ASSERT_TRUE(engine_.BackupDB(db_, folder, false)) << ui_.messages.at(0).text;
    Admin("DELETE FROM " + db_ + ".a_child WHERE id > 10");
    ui_.monitorLines.clear();
    ASSERT_TRUE(engine_.RestoreDB(db_, folder, TableFilesIn(folder))) << ui_.messages.at(0).text;
    EXPECT_THAT(ui_.messages, IsEmpty());
    EXPECT_EQ(Checksums(), checksums_);
    EXPECT_EQ(AdminRows("SELECT COUNT(*) FROM " + db_ + ".b_parent WHERE v = 'fired'")[0][0], "0");

    // A statement and its result stay together, whichever connection sent it.
    for (std::size_t i = 1; i < ui_.monitorLines.size(); i += 2)
      EXPECT_THAT(ui_.monitorLines[i], StartsWith("Result: ")) << ui_.monitorLines[i - 1];
    const auto statements = Statements();
    // Four tables of rows on three connections: each makes and loads some, the further ones after
    // taking the main session's settings, database and checks.
    for (const std::string mark : {"", "[2] ", "[3] "}) {
      SCOPED_TRACE(mark);
      EXPECT_THAT(statements, Contains(AllOf(StartsWith(mark + "LOAD DATA "), HasSubstr(" INTO TABLE `"))));
      if (mark.empty()) continue;
      EXPECT_THAT(statements, Contains(mark + "USE `" + db_ + "`"));
      EXPECT_THAT(statements, Contains(mark + "SET FOREIGN_KEY_CHECKS=0"));
      EXPECT_THAT(statements, Contains(mark + "SET NAMES utf8mb4"));
      EXPECT_THAT(statements, Contains(StartsWith(mark + "DISCONNECT")));
    }
    // Every table's file sets the session the same way: a connection is sent that once, however
    // many of the four tables it makes.
    EXPECT_LE(std::count_if(statements.begin(), statements.end(),
                            [](const std::string& s) { return s.ends_with("SET FOREIGN_KEY_CHECKS = 0"); }),
              3);
    // Each table is made on the connection that loads it, right before; views and triggers come
    // after the last load.
    for (const char* table : {"a_child", "b_parent", "c_plain", "d_crash"}) {
      SCOPED_TRACE(table);
      const std::size_t made = FirstAt(statements, std::string("CREATE TABLE `") + table + "`");
      const std::size_t loaded = FirstAt(statements, "LOAD DATA " + std::string(way == std::string("server") ? "" : "LOCAL ") +
                                                         "INFILE '" + SqlFolderPath(folder) + "/" + table + ".txt'");
      ASSERT_LT(loaded, statements.size());
      EXPECT_EQ(statements[made].substr(0, statements[made].find("CREATE")),
                statements[loaded].substr(0, statements[loaded].find("LOAD")));
      EXPECT_LT(made, loaded);
    }
    EXPECT_GT(FirstAt(statements, "CREATE ALGORITHM"), LastAt(statements, "LOAD DATA"));
    EXPECT_GT(FirstAt(statements, "CREATE DEFINER"), LastAt(statements, "LOAD DATA"));
    // Nothing of the further connections stays behind: the main session's alone is in the database.
    EXPECT_LE(std::stoi(AdminRows("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '" + db_ + "' AND ID <> CONNECTION_ID()")[0][0]),
              1);
  }
}

// One connection sends what the main session alone always sent: each table's rows right after the
// table is made, nothing marked.
TEST_F(SeveralConnections, OneConnectionLoadsEachTableRightAfterMakingIt) {
  engine_.SetConnections("1");
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false)) << ui_.messages.at(0).text;
  ui_.monitorLines.clear();
  ASSERT_TRUE(engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path()))) << ui_.messages.at(0).text;
  EXPECT_EQ(Checksums(), checksums_);
  const auto statements = Statements();
  EXPECT_THAT(statements, Each(Not(StartsWith("["))));
  for (const char* table : {"a_child", "b_parent", "c_plain", "d_crash"}) {
    SCOPED_TRACE(table);
    const std::size_t made = FirstAt(statements, std::string("CREATE TABLE `") + table + "`");
    const std::size_t loaded = FirstAt(statements, "LOAD DATA LOCAL INFILE '" + SqlFolderPath(scratch_.Path()) + "/" + table + ".txt'");
    ASSERT_LT(made, statements.size());
    EXPECT_EQ(loaded, made + 1);
  }
}

// A data file that repeats a key fails on whichever connection loads it; the others stop and the
// database is put back as it was.
TEST_F(SeveralConnections, AFailureOnAnyConnectionPutsTheDatabaseBack) {
  engine_.SetConnections("4");
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false)) << ui_.messages.at(0).text;
  Admin("DELETE FROM " + db_ + ".c_plain WHERE x > 1000");
  const auto before = Checksums();
  for (const char* table : {"a_child", "b_parent", "c_plain", "d_crash"}) {
    SCOPED_TRACE(table);
    const std::string data = scratch_ / (std::string(table) + ".txt");
    const std::string kept = ReadText(data);
    // The first row again where the table has a key to repeat, elsewhere a value that does not fit.
    const bool keyed = table[0] == 'a' || table[0] == 'b';
    std::ofstream(data, std::ios::app | std::ios::binary)
        << (keyed ? kept.substr(0, kept.find('\n') + 1) : std::string(table) == "c_plain" ? "no\tx\n" : "no\n");
    SealBackupAsItIs(scratch_.Path());
    ui_.messages.clear();
    EXPECT_FALSE(engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path())));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_THAT(ui_.messages[0].text, HasSubstr(" while RestoreDB. The database " + db_ + " was put back as it was"));
    EXPECT_EQ(Checksums(), before);
    EXPECT_FALSE(fs::exists(fs::path(scratch_.Path()).parent_path() / (db_ + "-before-restore")));
    std::ofstream(data, std::ios::trunc | std::ios::binary) << kept;
  }
}

// Small enough for the tests' tables to be read in pieces.
constexpr std::uint64_t kRowsPerPiece = 50000;

// The values of a data file's rows "id<tab>v", by id.
std::map<std::string, std::string> ValuesById(const std::string& path) {
  std::map<std::string, std::string> values;
  std::istringstream lines(ReadText(path));
  for (std::string line; std::getline(lines, line);) values[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);
  return values;
}

// Another connection keeps changing an InnoDB and a MyISAM table in one statement while the
// backup runs: each change is in both tables' data files or in neither, though the InnoDB table
// is read after the locks are gone. On several connections both tables are big enough to be read
// in ranges of their key, and each change touches a row near either end.
TEST_F(SeveralConnections, BackupReadsEveryTableFromOneMoment) {
  constexpr int kRows = 250000;
  const std::string rows = std::to_string(kRows);
  Admin("CREATE TABLE inno (id INT PRIMARY KEY, v INT) ENGINE=InnoDB");
  Admin("CREATE TABLE myi (id INT PRIMARY KEY, v INT) ENGINE=MyISAM");
  Admin("INSERT INTO inno SELECT seq, 0 FROM seq_1_to_" + rows);
  Admin("INSERT INTO myi SELECT seq, 0 FROM seq_1_to_" + rows);
  Admin("ANALYZE TABLE inno, myi");
  engine_.SetRowsPerPiece(kRowsPerPiece);
  for (const char* connections : {"3", "1"}) {
    for (const char* way : kWays) {
      SCOPED_TRACE(std::string(connections) + " " + way);
      engine_.SetConnections(connections);
      engine_.SetDataFiles(way);
      ui_.monitorLines.clear();
      std::atomic<bool> done = false;
      std::atomic<int> changes = 0;
      std::thread writer([&] {
        auto link = MakeMariaDbLink();
        ASSERT_TRUE(link->Connect(SandboxRoot()));
        for (int id = 1; !done; id = id % kRows + 1) {
          ASSERT_TRUE(link->Query("UPDATE " + db_ + ".inno JOIN " + db_ + ".myi USING (id) SET inno.v = inno.v + 1, "
                                  "myi.v = myi.v + 1 WHERE id IN (" + std::to_string(id) + ", " +
                                  std::to_string(kRows + 1 - id) + ")", ""))
              << link->ErrorText();
          ++changes;
        }
      });
      while (changes < 50) std::this_thread::yield();
      const std::string folder = scratch_ / (std::string(connections) + way);
      const bool written = engine_.BackupDB(db_, folder, false);
      const int during = changes;
      done = true;
      writer.join();
      ASSERT_TRUE(written) << ui_.messages.at(0).text;
      EXPECT_GT(during, 50);
      const auto inno = ValuesById(folder + "/inno.txt");
      EXPECT_EQ(inno.size(), static_cast<std::size_t>(kRows));
      EXPECT_TRUE(inno == ValuesById(folder + "/myi.txt"));
      const bool cut = std::string(connections) == "3" && std::string(way) == "program";
      const auto statements = Statements();
      // The definitions, read on the main connection while the others read rows, come from under
      // the locks too.
      EXPECT_LT(LastAt(statements, "SHOW CREATE "), FirstAt(statements, "UNLOCK TABLES"));
      for (const char* table : {"`inno` WHERE ", "`myi` WHERE "})
        EXPECT_EQ(std::any_of(statements.begin(), statements.end(),
                              [&](const auto& statement) { return statement.find(table) != std::string::npos; }),
                  cut)
            << table;
    }
  }
}

// The lines of a data file, sorted.
std::vector<std::string> SortedLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream text(ReadText(path));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A big table whose key repeats its first column (texts in a collation that orders non-ASCII
// letters as words do), then a date and a DECIMAL, with NULLs and escaped bytes outside the key and
// a name that must be quoted: read in ranges of its key on three connections, its data file holds
// the rows that reading it whole gives, and a restore from it gives the table back.
class BigTable : public SeveralConnections {
 protected:
  static constexpr std::uint64_t kBigRows = 300000;
  static constexpr std::uint64_t kOtherRows = 3000 + 5000 + 2000 + 1000;
  const std::string big_ = "big order-\xc3\xbc";

  void SetUp() override {
    SeveralConnections::SetUp();
    Admin("CREATE TABLE `" + big_ + "` (name VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_german2_ci, "
          "day DATE, amount DECIMAL(8,2), note VARCHAR(30), raw VARBINARY(8), PRIMARY KEY (name, day, amount)) "
          "ENGINE=InnoDB");
    Admin("INSERT INTO `" + big_ + "` SELECT ELT(seq % 6 + 1, '\xc3\x84pfel', 'apfel', 'Zebra', '\xc3\xbc" "ber', "
          "'\xc3\x96lung', '\xc3\x9f'), '2000-01-01' + INTERVAL (seq DIV 6 % 1000) DAY, seq DIV 6000 / 100, "
          "IF(seq % 7 = 0, NULL, CONCAT('n\\t', seq)), IF(seq % 5 = 0, NULL, UNHEX(HEX(seq * 31))) "
          "FROM seq_1_to_" + std::to_string(kBigRows));
    Admin("ANALYZE TABLE `" + big_ + "`");
    engine_.SetRowsPerPiece(kRowsPerPiece);
    checksum_ = AdminRows("CHECKSUM TABLE `" + big_ + "`")[0][1];
  }
  std::string BigDataFile(const std::string& folder) { return folder + "/" + FileStemOfName(big_) + ".txt"; }

  std::string checksum_;
};

TEST_F(BigTable, ReadInRangesOfItsKeyItHoldsEveryRowOnce) {
  engine_.SetConnections("1");
  const std::string whole = scratch_ / "whole";
  ASSERT_TRUE(engine_.BackupDB(db_, whole, false)) << ui_.messages.at(0).text;
  engine_.SetConnections("3");
  ui_.monitorLines.clear();
  ui_.ClearProgress();
  const std::string cut = scratch_ / "cut";
  ASSERT_TRUE(engine_.BackupDB(db_, cut, false)) << ui_.messages.at(0).text;

  const auto statements = Statements();
  const auto ranges = std::count_if(statements.begin(), statements.end(), [&](const auto& statement) {
    return statement.find("FROM `" + big_ + "` WHERE ") != std::string::npos;
  });
  EXPECT_GE(ranges, 2);
  EXPECT_EQ(CountDataFileRows(BigDataFile(cut)), kBigRows);
  // A line feed inside a value ends a line, so these lines are parts of rows: as a multiset they
  // are equal where the rows are.
  EXPECT_TRUE(SortedLines(BigDataFile(cut)) == SortedLines(BigDataFile(whole)));
  for (const auto& entry : fs::directory_iterator(cut))
    EXPECT_THAT(entry.path().filename().string(), Not(HasSubstr(".piece")));
  // The table counts once among the tables done, its rows add up across the pieces.
  const auto reports = ui_.Reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().tablesDone, 6u);
  EXPECT_EQ(reports.back().tablesTotal, 6u);
  EXPECT_EQ(reports.back().rowsDone, kBigRows + kOtherRows);

  ASSERT_TRUE(engine_.RestoreDB(db_, cut, TableFilesIn(cut))) << ui_.messages.at(0).text;
  EXPECT_EQ(AdminRows("CHECKSUM TABLE `" + big_ + "`")[0][1], checksum_);
  EXPECT_EQ(Checksums(), checksums_);
}

TEST_F(BigTable, AStopWhileRangesAreReadLeavesNothing) {
  engine_.SetConnections("3");
  const std::string folder = scratch_ / "kept";
  fs::create_directory(folder);
  std::ofstream(folder + "/kept.txt") << "not the backup's";
  for (const std::uint64_t rows : {kBigRows / 4, kBigRows - 1}) {
    SCOPED_TRACE(rows);
    ui_.messages.clear();
    ui_.ClearProgress();
    ui_.stopAsked = false;
    ui_.stopWhen = [rows](const TProgress& progress) { return progress.rowsDone >= rows; };
    EXPECT_FALSE(engine_.BackupDB(db_, folder, false));
    EXPECT_THAT(MessageTexts(), ElementsAre("message: The backup of " + db_ + " was stopped; nothing was kept."));
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path().filename().string());
    EXPECT_THAT(entries, ElementsAre("kept.txt"));
  }
}

TEST_F(SeveralConnections, ANumberOutsideOneToEightIsRefusedBeforeAnythingIsSent) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false)) << ui_.messages.at(0).text;
  for (const char* setting : {"0", "9", "two", "-1", "2 "}) {
    SCOPED_TRACE(setting);
    engine_.SetConnections(setting);
    ui_.messages.clear();
    ui_.monitorLines.clear();
    EXPECT_FALSE(engine_.BackupDB(db_, scratch_.Path(), true));
    EXPECT_FALSE(engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path())));
    const std::string refusal =
        "message: The setting Connections=" + std::string(setting) + " is none of 1 to 8, so nothing was done.";
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{refusal, refusal}));
    EXPECT_THAT(Statements(), Each(AllOf(Not(StartsWith("SELECT")), Not(StartsWith("DROP")), Not(StartsWith("SHOW")))));
  }
}

}  // namespace
}  // namespace sorvane::testing
