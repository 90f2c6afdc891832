// The server going away under the engine: killed in the middle of a backup batch, in the middle
// of a restore batch, between two commands, and held still in the middle of a batch.
#include <chrono>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFolder.h"
#include "engine/LocalDate.h"
#include "sql/DatabaseError.h"
#include "tests/faults/FaultFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
namespace fs = std::filesystem;

// A backup that fails halfway leaves the database as it was and an earlier archive of its name
// untouched; the next backup clears what the failed one left in the working folder.
TEST_F(EngineUnderFaults, ServerKilledInTheMiddleOfABackupBatch) {
  const std::string archive = scratch_ / "earlier.zip";
  ASSERT_TRUE(engine_.BackupDbToFile(db_, archive, Base()));
  const auto earlier = BackupBytes(archive);
  for (const bool singleFile : {false, true}) {
    SCOPED_TRACE(singleFile ? "single file" : "folder");
    ui_.messages.clear();
    trigger_.Arm("SELECT `", KillServer);
    EXPECT_FALSE(singleFile ? engine_.BackupDbToFile(db_, archive, Base())
                            : engine_.BackupDB(db_, scratch_.Path(), true));
    ASSERT_TRUE(trigger_.Fired());
    ASSERT_EQ(ui_.messages.size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_THAT(ui_.messages[0].text, StartsWith("EDatabaseError--"));
    EXPECT_THAT(ui_.messages[0].text, EndsWith(" while BackupDB"));
    // The half-made backup holds no definition file, so no restore can take it for a whole one.
    EXPECT_THAT(TableFilesIn(singleFile ? WorkFolder() : scratch_ / (db_ + TodayYymmdd())), IsEmpty());
    EXPECT_TRUE(BackupBytes(archive) == earlier) << "the earlier archive changed";
    RestartAndReconnect();
    EXPECT_EQ(Checksums(), original_);
  }

  ui_.messages.clear();
  const std::string again = scratch_ / "again.zip";
  ASSERT_TRUE(engine_.BackupDbToFile(db_, again, Base())) << ::testing::PrintToString(MessageTexts());
  ChangeEveryTable();
  ASSERT_TRUE(engine_.RestoreDbFromFile(db_, again, WorkFolder()));
  EXPECT_EQ(Checksums(), original_);
  EXPECT_THAT(ui_.messages, IsEmpty());
}

// A restore whose server dies after its DROP cannot put the database back, but the copy it took
// stays on disk and restores the database as it was; the backup stays as well, to restore again.
TEST_F(EngineUnderFaults, ServerKilledInTheMiddleOfARestoreBatchLeavesTheBackupToRestoreAgain) {
  for (const bool singleFile : {false, true}) {
    SCOPED_TRACE(singleFile ? "single file" : "folder");
    const std::string backup = scratch_ / (singleFile ? "backup.zip" : "backup");
    ASSERT_TRUE(singleFile ? engine_.BackupDbToFile(db_, backup, Base()) : engine_.BackupDB(db_, backup, false));
    const auto backupBytes = BackupBytes(backup);
    const auto restore = [&] {
      return singleFile ? engine_.RestoreDbFromFile(db_, backup, WorkFolder())
                        : engine_.RestoreDB(db_, backup, TableFilesIn(backup));
    };
    ChangeEveryTable();
    const auto changed = Checksums();
    ui_.messages.clear();

    trigger_.Arm("LOAD DATA ", KillServer);  // the server reading the file or the program sending it
    EXPECT_FALSE(restore());
    ASSERT_TRUE(trigger_.Fired());
    ASSERT_EQ(ui_.messages.size(), 1u) << ::testing::PrintToString(MessageTexts());
    const std::string copy = scratch_ / (db_ + "-before-restore");
    EXPECT_THAT(ui_.messages[0].text, StartsWith("EDatabaseError--"));
    EXPECT_THAT(ui_.messages[0].text, HasSubstr(" while RestoreDB. Putting the database " + db_ + " back failed too"));
    EXPECT_THAT(ui_.messages[0].text, HasSubstr("its copy stays in " + copy + "/"));
    EXPECT_FALSE(fs::exists(WorkFolder()));

    RestartAndReconnect();
    EXPECT_TRUE(BackupBytes(backup) == backupBytes) << "the backup changed";
    ui_.messages.clear();
    ASSERT_TRUE(engine_.RestoreDB(db_, copy, TableFilesIn(copy))) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(Checksums(), changed);
    fs::remove_all(copy);
    ui_.messages.clear();
    ASSERT_TRUE(restore()) << ::testing::PrintToString(MessageTexts());
    EXPECT_EQ(Checksums(), original_);
  }
}

TEST_F(EngineUnderFaults, ServerKilledBetweenTwoCommandsIsReconnectedByTheNext) {
  ASSERT_THAT(engine_.GetDatabaseList(), Contains(db_));
  KillServer();
  RestartAndReconnect();
  ui_.monitorLines.clear();
  EXPECT_THAT(engine_.GetTableList(db_), UnorderedElementsAre("child", "parent", "plain", "shown"));
  // The reconnect is the SQL layer's own: nothing of it is reported.
  EXPECT_THAT(ui_.monitorLines, Not(Contains("CONNECT ")));
  ASSERT_TRUE(engine_.BackupDbToFile(db_, scratch_ / "after.zip", Base()));
  EXPECT_THAT(ui_.messages, IsEmpty());
}

TEST_F(EngineUnderFaults, CommandsWhileTheServerIsGoneFailWithAClearMessage) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_ / "backup", false));
  KillServer();
  try {
    engine_.GetDatabaseList();
    ADD_FAILURE() << "the list came without a server";
  } catch (const EDatabaseError& failure) {
    EXPECT_THAT(failure.Message(), HasSubstr("connect"));
  }
  EXPECT_FALSE(engine_.BackupDB(db_, scratch_ / "second", false));
  EXPECT_FALSE(engine_.RestoreDB(db_, scratch_ / "backup", TableFilesIn(scratch_ / "backup")));
  EXPECT_FALSE(engine_.BackupDbToFile(db_, scratch_ / "down.zip", Base()));
  for (const auto& message : ui_.messages) EXPECT_THAT(message.text, HasSubstr("connect")) << message.text;
  EXPECT_EQ(ui_.messages.size(), 3u);
  EXPECT_FALSE(fs::exists(scratch_ / "down.zip"));

  RestartAndReconnect();
  EXPECT_EQ(Checksums(), original_);
  EXPECT_THAT(engine_.GetDatabaseList(), Contains(db_));
}

TEST_F(EngineUnderFaults, ServerKilledWhileAStatementRunsEndsThatStatementOnly) {
  using namespace std::chrono_literals;
  engine_.RunSql("SELECT 1");
  std::thread killer([] {
    std::this_thread::sleep_for(500ms);
    KillServer();
  });
  try {
    engine_.RunSql("DO SLEEP(5);\nCREATE TABLE " + db_ + ".never (x INT)");
    ADD_FAILURE() << "the statement outlived its server";
  } catch (const EDatabaseError& failure) {
    EXPECT_THAT(failure.Message(), HasSubstr("Lost connection")) << failure.Message();
  }
  killer.join();
  RestartAndReconnect();
  engine_.RunSql("CREATE TABLE " + db_ + ".later (x INT)");
  EXPECT_THAT(engine_.GetTableList(db_), AllOf(Contains("later"), Not(Contains("never"))));
}

// The program sets no time limit on a statement: a server held still holds the batch, which
// ends as usual once the server goes on.
TEST_F(EngineUnderFaults, PausedServerHoldsTheBatchUntilItGoesOn) {
  using namespace std::chrono_literals;
  std::thread resumer;
  trigger_.Arm("LOCK TABLES ", [&resumer] {
    PauseServer();
    resumer = std::thread([] {
      std::this_thread::sleep_for(2s);
      ResumeServer();
    });
  });
  const auto started = std::chrono::steady_clock::now();
  const bool written = engine_.BackupDB(db_, scratch_.Path(), false);
  resumer.join();
  EXPECT_TRUE(written) << ::testing::PrintToString(MessageTexts());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 2s);
  ChangeEveryTable();
  ASSERT_TRUE(engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path())));
  EXPECT_EQ(Checksums(), original_);
}

}  // namespace
}  // namespace sorvane::testing
