// The single-file backup and restore under archive faults: a disk that fills up while the archive
// is written, archives cut short, and an archive with one damaged entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/BackupArchive.h"
#include "tests/faults/FaultFixture.h"
#include "tests/faults/SmallDisk.h"

namespace sorvane::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
namespace fs = std::filesystem;

// Sorted, so comparisons do not depend on directory order.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using ArchiveFaults = EngineUnderFaults;

TEST_F(ArchiveFaults, FullDiskWhilePackingKeepsTheEarlierArchiveAndLeavesNoPartialFile) {
  // Without root the small disk cannot be mounted, so the test is skipped.
  if (!RunningAsRoot()) GTEST_SKIP() << "the small disk is mounted as root";
  // About 3 MB that do not compress, for a disk of 1 MB.
  Admin("CREATE TABLE " + db_ + ".big (b BLOB) ENGINE=InnoDB");
  Admin("INSERT INTO " + db_ + ".big SELECT RANDOM_BYTES(1024) FROM " + db_ + ".seq_1_to_3000");
  TSmallDisk disk(scratch_ / "disk", 1 << 20);
  const std::string earlier = disk / "earlier.zip";
  fs::create_directories(scratch_ / "notes");
  std::ofstream(scratch_ / "notes/note.txt") << "an archive made before";
  // The earlier archive is packed directly, not by the engine, so it exists before any failing
  // run.
  PackBackupFolder(earlier, scratch_ / "notes");
  const std::string earlierBytes = FileBytes(earlier);

  // The first pass writes a new archive on the full disk, the second overwrites the earlier one.
  // Both must fail with one disk-full message, leave only earlier.zip with its bytes unchanged,
  // and remove the working folder.
  for (const std::string& archive : {disk / "new.zip", earlier}) {
    SCOPED_TRACE(archive);
    ui_.messages.clear();
    EXPECT_FALSE(engine_.BackupDbToFile(db_, archive, Base()));
    ASSERT_EQ(ui_.messages.size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_THAT(ui_.messages[0].text, StartsWith("EArchiveError--Unable to write archive " + archive));
    EXPECT_THAT(ui_.messages[0].text, HasSubstr("No space left on device"));
    EXPECT_THAT(ui_.messages[0].text, EndsWith(" while BackupDbToFile"));
    EXPECT_THAT(NamesIn(disk.Path()), ElementsAre("earlier.zip"));
    EXPECT_TRUE(FileBytes(earlier) == earlierBytes) << "the earlier archive changed";
    EXPECT_FALSE(fs::exists(WorkFolder()));
  }
  ui_.messages.clear();
  // The same backup succeeds off the small disk, tying the failures to the full disk.
  EXPECT_TRUE(engine_.BackupDbToFile(db_, scratch_ / "roomy.zip", Base()));
  EXPECT_THAT(ui_.messages, IsEmpty());
}

// A cut archive has lost the directory at its end, so no entry of it can be trusted.
TEST_F(ArchiveFaults, ArchiveCutShortIsRefusedAndTheDatabaseKept) {
  const std::string archive = scratch_ / "whole.zip";
  ASSERT_TRUE(engine_.BackupDbToFile(db_, archive, Base()));
  const std::string whole = FileBytes(archive);
  // The tables are changed after the backup, so any restore that went through would show up as
  // different checksums.
  ChangeEveryTable();
  const auto changed = Checksums();
  for (int tenth = 1; tenth <= 9; ++tenth) {
    SCOPED_TRACE(std::to_string(tenth * 10) + "%");
    const std::string cut = scratch_ / "cut.zip";
    // Each pass keeps the first tenth·size/10 bytes; for a 1000-byte archive, the third pass keeps
    // 300.
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * tenth / 10);
    ui_.messages.clear();
    ui_.monitorLines.clear();
    EXPECT_FALSE(engine_.RestoreDbFromFile(db_, cut, WorkFolder()));
    ASSERT_EQ(ui_.messages.size(), 1u) << ::testing::PrintToString(MessageTexts());
    EXPECT_THAT(ui_.messages[0].text, StartsWith("EArchiveError--Unable to open archive " + cut));
    EXPECT_THAT(ui_.messages[0].text, EndsWith(" while expanding tables."));
    // An empty monitor means the cut archive was refused before any connection or statement.
    EXPECT_THAT(ui_.monitorLines, IsEmpty());
    EXPECT_FALSE(fs::exists(WorkFolder()));
  }
  EXPECT_EQ(Checksums(), changed);
}

TEST_F(ArchiveFaults, ArchiveWithADamagedEntryRestoresNothing) {
  const std::string archive = scratch_ / "damaged.zip";
  ASSERT_TRUE(engine_.BackupDbToFile(db_, archive, Base()));
  std::string bytes = FileBytes(archive);
  // The entry's data follow its local header: 30 bytes, then its name and an extra field.
  const std::string name = "child.sql";
  // Each local header starts with the zip signature, and the entry's name begins 30 bytes after
  // it. The search moves from header to header until one carries child.sql.
  const auto header = bytes.find("PK\x03\x04");
  auto local = header;
  while (local != std::string::npos && bytes.compare(local + 30, name.size(), name) != 0)
    local = bytes.find("PK\x03\x04", local + 4);
  ASSERT_NE(local, std::string::npos);
  // The extra field's length is the little-endian 16-bit value at offsets 28 and 29 of the header.
  const auto extra = static_cast<unsigned char>(bytes[local + 28]) | static_cast<unsigned char>(bytes[local + 29]) << 8;
  // The entry's data begin after header, name and extra field. With a 9-byte name and no extra
  // field, that is 39 bytes in, and the byte 8 further on is flipped.
  bytes[local + 30 + name.size() + extra + 8] ^= 0x5a;
  std::ofstream(archive, std::ios::binary) << bytes;
  ChangeEveryTable();
  const auto changed = Checksums();
  ui_.monitorLines.clear();

  EXPECT_FALSE(engine_.RestoreDbFromFile(db_, archive, WorkFolder()));
  ASSERT_EQ(ui_.messages.size(), 1u) << ::testing::PrintToString(MessageTexts());
  EXPECT_THAT(ui_.messages[0].text, HasSubstr(name));
  // No DROP DATABASE in the monitor means the damaged entry was found before the database was
  // touched; the unchanged checksums confirm it.
  EXPECT_THAT(ui_.monitorLines, Not(Contains(StartsWith("DROP DATABASE"))));
  EXPECT_EQ(Checksums(), changed);
  EXPECT_FALSE(fs::exists(WorkFolder()));
}

}  // namespace
}  // namespace sorvane::testing
