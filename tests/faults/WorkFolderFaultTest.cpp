// A working folder that cannot be deleted: after a single-file backup it is reported and the
// archive still counts; left over, it stops the next backup and restore before anything is sent.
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

TEST_F(WorkFolderFaults, WorkingFolderThatCannotBeDeletedIsReportedAndStopsTheNextRun) {
  if (!RunningAsRoot()) GTEST_SKIP() << "marking a file immutable takes root";
  const std::string work = WorkFolder();
  const std::string archive = scratch_ / "shop.zip";
  // Once the server has written the data files, one of them is pinned.
  trigger_.Arm("COMMIT", [&] {
    pinned_ = work + "/plain.txt";
    ASSERT_TRUE(SetImmutable(pinned_, true)) << "the file system does not keep the immutable flag";
  });
  EXPECT_TRUE(engine_.BackupDbToFile(db_, archive, Base()));
  EXPECT_THAT(MessageTexts(), ::testing::ElementsAre("message: The working folder " + work +
                                                     " could not be deleted. Delete it by hand."));

  const std::string cannotClear =
      "message: The working folder " + work +
      " is left from an earlier run and cannot be deleted, so nothing was done. Delete it by hand.";
  for (const bool restore : {false, true}) {
    ui_.messages.clear();
    ui_.monitorLines.clear();
    EXPECT_FALSE(restore ? engine_.RestoreDbFromFile(db_, archive, work) : engine_.BackupDbToFile(db_, archive, Base()));
    EXPECT_THAT(MessageTexts(), ::testing::ElementsAre(cannotClear));
    EXPECT_THAT(ui_.monitorLines, IsEmpty());
  }

  // Once the person has freed it, the archive made back then restores the database.
  ASSERT_TRUE(SetImmutable(pinned_, false));
  pinned_.clear();
  ChangeEveryTable();
  ui_.messages.clear();
  EXPECT_TRUE(engine_.RestoreDbFromFile(db_, archive, work));
  EXPECT_THAT(ui_.messages, IsEmpty());
  EXPECT_EQ(Checksums(), original_);
  EXPECT_FALSE(fs::exists(work));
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
