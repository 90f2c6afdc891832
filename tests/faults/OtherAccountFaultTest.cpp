// Another local account against the program run by root: it cannot block the runs, reach into
// their folders, or have a backup keep its planted or stale files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFolder.h"
#include "engine/LocalDate.h"
#include "tests/OtherAccount.h"
#include "tests/TestFiles.h"
#include "tests/faults/FaultFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::IsEmpty;
namespace fs = std::filesystem;

class OtherAccount : public EngineUnderFaults {
 protected:
  void SetUp() override {
    if (!CanPlayOtherAccount()) GTEST_SKIP() << "playing another account takes root";
    EngineUnderFaults::SetUp();
    fs::permissions(scratch_.Path(), fs::perms::all);
  }
};

// Another account pre-creates the working folder's name, and tries to look into and plant files in
// the working folder while the server writes or reads it: it neither stops the runs nor gets in.
TEST_F(OtherAccount, NeitherBlocksNorReachesTheWorkingFolder) {
  for (const char* planted : {"tempvideodata", "tempvideodatatempvideodata"})
    ASSERT_TRUE(RunAsOtherAccount("mkdir -m 700 " + Base() + planted));
  std::vector<std::string> reached;
  const auto tryToReach = [&] {
    const std::string work = RunningWorkFolder();
    ASSERT_FALSE(work.empty());
    EXPECT_EQ(fs::status(work).permissions() & fs::perms::others_all, fs::perms::none);
    if (RunAsOtherAccount("ls " + work + " >/dev/null 2>&1")) reached.push_back("listed " + work);
    if (RunAsOtherAccount("echo x > " + work + "/zz.frm 2>/dev/null")) reached.push_back("planted in " + work);
    if (RunAsOtherAccount("cat " + work + "/parent.txt >/dev/null 2>&1")) reached.push_back("read " + work);
  };
  const std::string archive = scratch_ / "shop.zip";
  trigger_.Arm("COMMIT", tryToReach);
  ASSERT_TRUE(engine_.BackupDbToFile(db_, archive, Base())) << ::testing::PrintToString(MessageTexts());
  ChangeEveryTable();
  trigger_.Arm("DROP DATABASE", tryToReach);
  ASSERT_TRUE(engine_.RestoreDbFromFile(db_, archive, WorkFolder())) << ::testing::PrintToString(MessageTexts());
  EXPECT_TRUE(trigger_.Fired());
  EXPECT_THAT(reached, IsEmpty());
  EXPECT_THAT(ui_.messages, IsEmpty());
  EXPECT_EQ(Checksums(), original_);
  EXPECT_TRUE(RunningWorkFolder().empty());
}

// The unattended run backs up twice on one day into the same archive name, which another
// account first planted as a link to a root-only file: the file stays, and the archive holds the
// second run's rows.
TEST_F(OtherAccount, ASecondBackupOnOneDayHoldsThatDaysDataAndAPlantedLinkIsReplaced) {
  const std::string archive = Base() + db_ + TodayYymmdd() + ".zip";
  WriteText(scratch_ / "secret", "root only");
  fs::permissions(scratch_ / "secret", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  ASSERT_TRUE(RunAsOtherAccount("ln -s " + scratch_ / "secret" + " " + archive));
  engine_.SetDbName(db_);
  engine_.SetSavePath(scratch_.Path());
  ASSERT_TRUE(engine_.AutoBackupDbToFile()) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(FileBytes(scratch_ / "secret"), "root only");
  EXPECT_FALSE(fs::is_symlink(archive));

  ChangeEveryTable();
  const auto changed = Checksums();
  ASSERT_TRUE(engine_.AutoBackupDbToFile());
  Admin("DROP DATABASE " + db_);
  ASSERT_TRUE(engine_.RestoreDbFromFile(db_, archive, WorkFolder())) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(Checksums(), changed);
  EXPECT_THAT(ui_.messages, IsEmpty());
}

// Another account pre-creates today's backup folder, its definition file a link to a root-only
// file: the backup refuses the folder, naming it, before anything is sent. Made by the backup
// itself, the folder and its files are out of that account's reach.
TEST_F(OtherAccount, APreCreatedDatedFolderIsRefusedAndAMadeOneIsPrivate) {
  const std::string folder = Base() + db_ + TodayYymmdd();
  WriteText(scratch_ / "secret", "root only");
  fs::permissions(scratch_ / "secret", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  ASSERT_TRUE(RunAsOtherAccount("mkdir -m 777 " + folder + " && ln -s " + scratch_ / "secret" + " " + folder +
                                "/parent.sql"));
  ui_.monitorLines.clear();
  EXPECT_FALSE(engine_.BackupDB(db_, scratch_.Path(), true));
  EXPECT_THAT(MessageTexts(), ::testing::ElementsAre("message: The backup folder " + folder +
                                                     " exists already, so no backup of " + db_ + " was made."));
  EXPECT_THAT(ui_.monitorLines, ::testing::Each(::testing::AnyOf("CONNECT ", "Result: OK.")));
  EXPECT_EQ(FileBytes(scratch_ / "secret"), "root only");

  fs::remove_all(folder);
  ui_.messages.clear();
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), true)) << ::testing::PrintToString(MessageTexts());
  // The group bits show the mask of the ACL entry that opens the folder to the server's account.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::others_all, fs::perms::none);
  for (const char* file : {"parent.sql", "parent.txt"}) {
    EXPECT_TRUE(fs::exists(folder + "/" + file)) << file;
    EXPECT_FALSE(RunAsOtherAccount("cat " + folder + "/" + file + " >/dev/null 2>&1")) << file;
  }
  EXPECT_FALSE(RunAsOtherAccount("ls " + folder + " >/dev/null 2>&1"));
}

// A finished backup folder that someone opened to every account (as instructions once asked):
// another account plants a table file of each layout, one of them copying the server's accounts.
// The restore takes its tables from the backup's manifest and never looks at them; a file of the
// backup that was changed is refused, naming it, before anything is dropped.
TEST_F(OtherAccount, PlantedFilesDoNotDecideWhatARestoreDoes) {
  const std::string folder = Base() + db_ + TodayYymmdd();
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), true)) << ::testing::PrintToString(MessageTexts());
  fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
  ASSERT_TRUE(RunAsOtherAccount("touch " + folder + "/zz.frm && echo \"CREATE TABLE \\`zz\\` SELECT * FROM "
                                "mysql.global_priv;\" > " + folder + "/zz.sql"));
  ChangeEveryTable();
  ASSERT_TRUE(engine_.RestoreDB(db_, folder, TableFilesIn(folder))) << ::testing::PrintToString(MessageTexts());
  EXPECT_THAT(ui_.messages, IsEmpty());
  EXPECT_EQ(Checksums(), original_);
  EXPECT_THAT(AdminRows("SHOW TABLES FROM " + db_ + " LIKE 'zz'"), IsEmpty());

  ChangeEveryTable();
  const auto changed = Checksums();
  std::ofstream(folder + "/plain.txt", std::ios::app) << "-7\tplanted\n";
  ui_.monitorLines.clear();
  EXPECT_FALSE(engine_.RestoreDB(db_, folder, TableFilesIn(folder)));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_THAT(ui_.messages[0].text, ::testing::StartsWith("The file " + folder + "/plain.txt holds "));
  EXPECT_THAT(ui_.messages[0].text, ::testing::EndsWith(". The database " + db_ + " was left as it was."));
  EXPECT_THAT(ui_.monitorLines, ::testing::Not(::testing::Contains(::testing::StartsWith("DROP"))));
  EXPECT_EQ(Checksums(), changed);
}

}  // namespace
}  // namespace sorvane::testing
