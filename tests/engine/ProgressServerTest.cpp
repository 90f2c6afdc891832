// Progress and stop of backup and restore, both ways of the data files: the counts a face is shown,
// and what a stop asked for at any report leaves behind.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFolder.h"
#include "engine/LocalDate.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

constexpr std::uint64_t kBigRows = 3000;  // more than one batch of counted rows
constexpr std::uint64_t kSmallRows = 5;

// A person pressing Stop as soon as the hourglass shows: as an archive is written or unpacked.
struct TStopAtHourglass : TRecordingUi {
  void HourglassOn() override {
    TRecordingUi::HourglassOn();
    stopAsked = true;
  }
};

class Progress : public EngineOnServer, public ::testing::WithParamInterface<std::string> {
 protected:
  // An engine of the test's server and way that shows everything to stopAtHourglass_.
  TBkDataMod& EngineStoppingAtHourglass() {
    stoppingEngine_ = std::make_unique<TBkDataMod>(stopAtHourglass_);
    stoppingEngine_->SetHost("127.0.0.1");
    stoppingEngine_->SetLogin("root");
    stoppingEngine_->SetPassword("");
    stoppingEngine_->SetDataFiles(GetParam());
    return *stoppingEngine_;
  }

  void SetUp() override {
    EngineOnServer::SetUp();
    engine_.SetDataFiles(GetParam());
    Admin("CREATE TABLE " + db_ + ".big (id INT PRIMARY KEY, s VARCHAR(20)) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".big SELECT seq, CONCAT('row\\n', seq) FROM " + db_ + ".seq_1_to_" + std::to_string(kBigRows));
    Admin("CREATE TABLE " + db_ + ".small (x INT) ENGINE=MyISAM");
    Admin("INSERT INTO " + db_ + ".small SELECT seq FROM " + db_ + ".seq_1_to_" + std::to_string(kSmallRows));
    Admin("CREATE VIEW " + db_ + ".shown AS SELECT x FROM " + db_ + ".small");
  }

  // Every object of the database with its kind, and every table's checksum.
  std::vector<std::string> Snapshot() {
    std::vector<std::string> objects;
    for (const auto& row : AdminRows("SHOW FULL TABLES FROM " + db_)) {
      std::string object = row[0] + " " + row[1];
      if (row[1] == "BASE TABLE") object += " " + AdminRows("CHECKSUM TABLE " + db_ + "." + row[0])[0][1];
      objects.push_back(object);
    }
    std::sort(objects.begin(), objects.end());
    return objects;
  }

  std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The reports of one operation rise to its totals and end with every table and row counted.
  void ExpectCountsRiseToTheTotals(const std::string& operation, std::size_t tables, std::uint64_t rows) {
    const auto reports = ui_.Reports();
    ASSERT_FALSE(reports.empty());
    bool sawBigAtWork = false;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      const TProgress& now = reports[i];
      EXPECT_EQ(now.operation, operation);
      EXPECT_EQ(now.database, db_);
      EXPECT_LE(now.tablesDone, now.tablesTotal);
      sawBigAtWork |= now.table == "big";
      if (i == 0) continue;
      EXPECT_GE(now.tablesDone, reports[i - 1].tablesDone);
      EXPECT_GE(now.rowsDone, reports[i - 1].rowsDone);
    }
    EXPECT_TRUE(sawBigAtWork);
    EXPECT_EQ(reports.back().tablesTotal, tables);
    EXPECT_EQ(reports.back().tablesDone, tables);
    EXPECT_EQ(reports.back().rowsDone, rows);
    EXPECT_EQ(reports.back().table, "");
  }

  TScratchFolder scratch_;
  TStopAtHourglass stopAtHourglass_;
  std::unique_ptr<TBkDataMod> stoppingEngine_;
};

TEST_P(Progress, BackupAndRestoreCountEveryTableAndRow) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false)) << ui_.messages.at(0).text;
  ExpectCountsRiseToTheTotals("Backup", 2, kBigRows + kSmallRows);
  // The estimate is the server's, read once at the start.
  EXPECT_GT(ui_.Reports().front().rowsEstimate, 0u);
  EXPECT_EQ(ui_.Reports().front().tablesTotal, 2u);

  ui_.ClearProgress();
  Admin("DROP DATABASE " + db_);
  ASSERT_TRUE(engine_.RestoreDB(db_, scratch_.Path(), {})) << ui_.messages.at(0).text;
  ExpectCountsRiseToTheTotals("Restore", 2, kBigRows + kSmallRows);
  // A restore's estimate is the rows its data files hold.
  EXPECT_EQ(ui_.Reports().front().rowsEstimate, kBigRows + kSmallRows);

  // Over a database that exists, its copy taken first counts as work of the same restore.
  ui_.ClearProgress();
  ASSERT_TRUE(engine_.RestoreDB(db_, scratch_.Path(), {})) << ui_.messages.at(0).text;
  ExpectCountsRiseToTheTotals("Restore", 4, 2 * (kBigRows + kSmallRows));
}

TEST_P(Progress, SingleFileBackupCountsToo) {
  ASSERT_TRUE(engine_.BackupDbToFile(db_, scratch_ / "b.zip", "")) << ui_.messages.at(0).text;
  ExpectCountsRiseToTheTotals("Backup", 2, kBigRows + kSmallRows);
}

// The reports of a table begun or done, and the first one: those come at the same points of every
// run, where the reports of rows counted between them come with time.
std::size_t TableReports(const std::vector<TProgress>& reports) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < reports.size(); ++i)
    count += i == 0 || reports[i].table != reports[i - 1].table || reports[i].tablesDone != reports[i - 1].tablesDone;
  return count;
}

// A person pressing Stop on seeing the k-th of those reports.
std::function<bool(const TProgress&)> StopAtTableReport(std::size_t k) {
  auto seen = std::make_shared<std::vector<TProgress>>();
  return [seen, k](const TProgress& progress) {
    seen->push_back(progress);
    return TableReports(*seen) >= k;
  };
}

// How many of those reports an operation shows when nobody stops it.
template <typename Operation>
std::size_t TableReportsOfAWholeRun(TRecordingUi& ui, Operation operation) {
  ui.ClearProgress();
  EXPECT_TRUE(operation());
  const std::size_t count = TableReports(ui.Reports());
  ui.ClearProgress();
  ui.messages.clear();
  return count;
}

TEST_P(Progress, StoppedBackupLeavesNothingAtAnyReport) {
  const std::string dated = scratch_ / (db_ + TodayYymmdd());
  const std::size_t whole =
      TableReportsOfAWholeRun(ui_, [&] { return engine_.BackupDB(db_, scratch_.Path(), true); });
  fs::remove_all(dated);
  ASSERT_EQ(whole, 5u);  // the start, then each of two tables begun and done
  const std::string undated = scratch_ / "undated";
  fs::create_directory(undated);
  fs::permissions(undated, fs::perms::all);  // where the server writes the files itself
  std::ofstream(undated + "/kept.txt") << "not the backup's";
  for (std::size_t k = 1; k < whole; ++k) {
    SCOPED_TRACE("stopped at report " + std::to_string(k));
    const std::string stopped = "message: The backup of " + db_ + " was stopped; nothing was kept.";
    for (const int kind : {0, 1, 2}) {
      ui_.messages.clear();
      ui_.ClearProgress();
      ui_.stopWhen = StopAtTableReport(k);
      if (kind == 0) {
        EXPECT_FALSE(engine_.BackupDB(db_, scratch_.Path(), true));
        EXPECT_FALSE(fs::exists(dated));
      } else if (kind == 1) {
        EXPECT_FALSE(engine_.BackupDB(db_, undated, false));
        EXPECT_THAT(Entries(undated), ElementsAre("kept.txt"));
      } else {
        EXPECT_FALSE(engine_.BackupDbToFile(db_, scratch_ / "b.zip", scratch_.Path() + "/"));
      }
      EXPECT_THAT(MessageTexts(), ElementsAre(stopped));
      EXPECT_THAT(Entries(scratch_.Path()), ElementsAre("undated"));
    }
  }
}

TEST_P(Progress, StopWhileTheArchiveIsWrittenLeavesNoArchive) {
  // A person pressing Stop once the rows are all read, as the hourglass of the packing shows.
  TBkDataMod& engine = EngineStoppingAtHourglass();
  TRecordingUi& ui = stopAtHourglass_;
  EXPECT_FALSE(engine.BackupDbToFile(db_, scratch_ / "b.zip", scratch_.Path() + "/"));
  EXPECT_EQ(ui.Reports().back().tablesDone, 2u);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "The backup of " + db_ + " was stopped; nothing was kept.");
  EXPECT_TRUE(fs::is_empty(scratch_.Path()));
}

// Unpacking an archive and checking a backup's files come before the database is touched: a
// stop asked for then leaves it as it was, and the restore sends nothing.
TEST_P(Progress, StopWhileTheBackupIsUnpackedOrCheckedLeavesTheDatabaseAlone) {
  ASSERT_TRUE(engine_.BackupDbToFile(db_, scratch_ / "b.zip", scratch_.Path() + "/"));
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_ / "folder", false));
  Admin("CREATE TABLE " + db_ + ".later (y INT)");
  const auto before = Snapshot();
  const std::string stopped = "message: The restore of " + db_ + " was stopped. The database " + db_ + " was left as it was.";

  // A person pressing Stop as the hourglass of the unpacking shows.
  TBkDataMod& engine = EngineStoppingAtHourglass();
  TRecordingUi& ui = stopAtHourglass_;
  EXPECT_FALSE(engine.RestoreDbFromFile(db_, scratch_ / "b.zip", scratch_ / "work"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ("message: " + ui.messages[0].text, stopped);
  EXPECT_EQ(Entries(scratch_.Path()), (std::vector<std::string>{"b.zip", "folder"}));

  ui_.stopAsked = true;
  ui_.monitorLines.clear();
  EXPECT_FALSE(engine_.RestoreDB(db_, scratch_ / "folder", {}));
  EXPECT_THAT(MessageTexts(), ElementsAre(stopped));
  EXPECT_THAT(ui_.monitorLines, IsEmpty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_P(Progress, StoppedRestorePutsTheDatabaseBackAtAnyReport) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false));
  const std::string source = scratch_.Path();
  // The database as it stands differs from the backup in rows and objects.
  Admin("DELETE FROM " + db_ + ".big WHERE id % 3 = 0");
  Admin("CREATE TABLE " + db_ + ".later (y INT)");
  Admin("DROP VIEW " + db_ + ".shown");
  const auto before = Snapshot();
  const std::size_t whole = TableReportsOfAWholeRun(ui_, [&] { return engine_.RestoreDB(db_, source, {}); });
  ASSERT_EQ(whole, 11u);  // the start, the copy of the three tables that stand, the backup's two
  for (std::size_t k = 1; k < whole; ++k) {
    SCOPED_TRACE("stopped at report " + std::to_string(k));
    // Back to the state before, by the admin's own hand, for each round.
    Admin("DROP DATABASE " + db_);
    Admin("CREATE DATABASE " + db_);
    Admin("CREATE TABLE " + db_ + ".big (id INT PRIMARY KEY, s VARCHAR(20)) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".big SELECT seq, CONCAT('row\\n', seq) FROM " + db_ + ".seq_1_to_" + std::to_string(kBigRows) +
          " WHERE seq % 3 <> 0");
    Admin("CREATE TABLE " + db_ + ".small (x INT) ENGINE=MyISAM");
    Admin("INSERT INTO " + db_ + ".small SELECT seq FROM " + db_ + ".seq_1_to_" + std::to_string(kSmallRows));
    Admin("CREATE TABLE " + db_ + ".later (y INT)");
    ASSERT_EQ(Snapshot(), before);
    ui_.messages.clear();
    ui_.ClearProgress();
    ui_.stopWhen = StopAtTableReport(k);
    EXPECT_FALSE(engine_.RestoreDB(db_, source, {}));
    EXPECT_EQ(Snapshot(), before);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_THAT(ui_.messages[0].text, AllOf(HasSubstr("The restore of " + db_ + " was stopped"),
                                            HasSubstr("as it was")));
    // The copy of the database taken before the restore is gone.
    EXPECT_FALSE(fs::exists(fs::path(scratch_.Path()).parent_path() / (db_ + "-before-restore")));
  }
}

TEST_P(Progress, StoppedRestoreOfANewDatabaseRemovesIt) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false));
  Admin("DROP DATABASE " + db_);
  // Stopped as the first table's rows are counted.
  ui_.stopWhen = [](const TProgress& progress) { return progress.rowsDone > 0; };
  EXPECT_FALSE(engine_.RestoreDB(db_, scratch_.Path(), {}));
  EXPECT_THAT(AdminRows("SHOW DATABASES LIKE '" + db_ + "'"), IsEmpty());
  // The program stops sending a data file halfway; the server reads its own files whole.
  if (GetParam() == "program") {
    EXPECT_THAT(ui_.monitorLines, ::testing::Contains(HasSubstr("The sending of the local file was stopped")));
  }
  EXPECT_THAT(MessageTexts(), ElementsAre("message: The restore of " + db_ + " was stopped. The database " + db_ +
                                          " did not exist before the restore and was removed again."));
}

using MaintenanceProgress = EngineOnServer;

TEST_F(MaintenanceProgress, RepairAndOptimizeSayWhichDatabaseIsAtWork) {
  Admin("CREATE TABLE " + db_ + ".a (x INT) ENGINE=MyISAM");
  Admin("CREATE TABLE " + db_ + ".b (x INT) ENGINE=InnoDB");
  engine_.RepairDB(db_);
  engine_.OptimizeDB(db_);
  std::vector<std::string> shown;
  for (const auto& p : ui_.Reports())
    shown.push_back(p.operation + " " + p.database + " " + std::to_string(p.tablesDone) + "/" +
                    std::to_string(p.tablesTotal));
  EXPECT_THAT(shown, ElementsAre("Repair " + db_ + " 0/2", "Repair " + db_ + " 2/2", "Optimize " + db_ + " 0/2",
                                 "Optimize " + db_ + " 2/2"));
}

INSTANTIATE_TEST_SUITE_P(Ways, Progress, ::testing::Values("program", "server"),
                         [](const auto& way) { return way.param; });

}  // namespace
}  // namespace sorvane::testing
