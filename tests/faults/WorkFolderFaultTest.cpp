// The working folders of single-file runs: one that cannot be deleted is reported and stops
// nothing; the server reaches them under any umask.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/faults/FaultFixture.h"
#include "tests/faults/SmallDisk.h"

namespace sorvane::testing {
namespace {

using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Marks a file immutable (chattr +i): not even root can delete it, nor the folder that holds it.
bool SetImmutable(const std::string& path, bool immutable) {
  const int file = open(path.c_str(), O_RDONLY);
  if (file < 0) return false;
  int flags = 0;
  bool done = ioctl(file, FS_IOC_GETFLAGS, &flags) == 0;
  flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  done = done && ioctl(file, FS_IOC_SETFLAGS, &flags) == 0;
  close(file);
  return done;
}

class WorkFolderFaults : public EngineUnderFaults {
 protected:
  void TearDown() override {
    if (!pinned_.empty()) SetImmutable(pinned_, false);
    EngineUnderFaults::TearDown();
  }
  std::string pinned_;
};

TEST_F(WorkFolderFaults, WorkingFolderThatCannotBeDeletedIsReportedAndDoesNotStopTheNextRun) {
  if (!RunningAsRoot()) GTEST_SKIP() << "marking a file immutable takes root";
  const std::string archive = scratch_ / "shop.zip";
  std::string work;
  // Once the server has written the data files, one of them is pinned.
  trigger_.Arm("COMMIT", [&] {
    work = RunningWorkFolder();
    pinned_ = work + "/plain.txt";
    ASSERT_TRUE(SetImmutable(pinned_, true)) << "the file system does not keep the immutable flag";
  });
  EXPECT_TRUE(engine_.BackupDbToFile(db_, archive, Base()));
  EXPECT_THAT(MessageTexts(), ::testing::ElementsAre("message: The working folder " + work +
                                                     " could not be deleted. Delete it by hand."));

  // The next runs work in folders of their own.
  ui_.messages.clear();
  EXPECT_TRUE(engine_.BackupDbToFile(db_, scratch_ / "again.zip", Base()));
  ChangeEveryTable();
  EXPECT_TRUE(engine_.RestoreDbFromFile(db_, archive, WorkFolder()));
  EXPECT_THAT(ui_.messages, IsEmpty());
  EXPECT_EQ(Checksums(), original_);
  EXPECT_TRUE(fs::exists(pinned_));
}

// Under a umask that keeps new folders to their owner, the server must still reach the files that
// a restore extracts: otherwise the restore fails after its DROP.
TEST_F(WorkFolderFaults, RestrictiveUmaskStillLetsTheServerReadTheExtractedFiles) {
  const std::string archive = scratch_ / "shop.zip";
  const mode_t earlier = umask(077);
  const bool backedUp = engine_.BackupDbToFile(db_, archive, Base());
  ChangeEveryTable();
  const bool restored = engine_.RestoreDbFromFile(db_, archive, WorkFolder());
  umask(earlier);
  EXPECT_TRUE(backedUp);
  EXPECT_TRUE(restored);
  EXPECT_THAT(ui_.messages, IsEmpty()) << ::testing::PrintToString(MessageTexts());
  EXPECT_EQ(Checksums(), original_);
}

}  // namespace
}  // namespace sorvane::testing
