// The manifest of a backup: written from the files, read back, and the refusal of every file that
// is not as the backup wrote it.
#include "engine/BackupManifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include "support/FileDigest.h"
#include "tests/ScratchFolder.h"
#include "tests/TestFiles.h"

namespace sorvane::testing {
namespace {

namespace fs = std::filesystem;

// A missing file gives nullopt, while an empty file still has a digest, so absence and emptiness
// stay apart.
TEST(FileDigest, IsTheSha256OfTheBytes) {
  TScratchFolder scratch;
  WriteText(scratch / "abc", "abc");
  WriteText(scratch / "empty", "");
  EXPECT_EQ(Sha256OfFile(scratch / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256OfFile(scratch / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256OfFile(scratch / "missing"), std::nullopt);
}

// A symbolic link gives nullopt even though the file it points to exists.
TEST(FileDigest, RefusesALink) {
  TScratchFolder scratch;
  WriteText(scratch / "abc", "abc");
  fs::create_symlink(scratch / "abc", scratch / "link");
  EXPECT_EQ(Sha256OfFile(scratch / "link"), std::nullopt);
}

class BackupManifest : public ::testing::Test {
 protected:
  // The order of names here sets the order of entries_, so entries_[1] is orders.txt.
  void SetUp() override {
    WriteText(scratch_ / "orders.sql", "CREATE TABLE `orders` (id INT);\n");
    WriteText(scratch_ / "orders.txt", "1\n2\n");
    WriteText(scratch_ / "order lines.sql", "CREATE TABLE `order lines` (n INT);\n");
    entries_ = DescribeFiles(scratch_.Path(), {"orders.sql", "orders.txt", "order lines.sql"});
  }
  // Only files owned by the program's own account are accepted.
  std::optional<std::string> Mismatch() const { return ManifestMismatch(scratch_.Path(), entries_, {OwnAccount()}); }

  TScratchFolder scratch_;
  std::vector<TManifestEntry> entries_;
};

TEST_F(BackupManifest, ReadsBackWhatItWroteAndMatchesTheFilesAsTheyWere) {
  // "1\n2\n" is 4 bytes; the entry holds the name, that size and the digest.
  EXPECT_EQ(entries_[1], (TManifestEntry{"orders.txt", 4, *Sha256OfFile(scratch_ / "orders.txt")}));
  const std::string text = ManifestText(entries_);
  // The text written from the entries reads back as the same entries.
  EXPECT_EQ(ReadManifest(text, "m"), entries_);
  EXPECT_EQ(Mismatch(), std::nullopt);
  // A file the manifest does not list changes nothing: the restore never looks at it.
  WriteText(scratch_ / "zz.frm", "");
  EXPECT_EQ(Mismatch(), std::nullopt);
}

TEST_F(BackupManifest, AFileNotAsTheBackupWroteItIsNamedWithWhatIsWrong) {
  // Joined with the platform's separator, so the expected texts match what the check reports.
  const std::string orders = scratch_.Path() + kPathSeparator + "orders.txt";  // as the messages name it
  struct TCase {
    const char* change;
    std::function<void()> make;
    std::string message;
  };
  const TCase cases[] = {
      {"missing", [&] { fs::remove(orders); }, "The file " + orders + " that the backup's manifest lists is missing"},
      {"longer", [&] { WriteText(orders, "1\n2\n3\n"); },
       "The file " + orders + " holds 6 bytes where the backup wrote 4"},
      {"changed", [&] { WriteText(orders, "1\n9\n"); }, "The file " + orders + " differs from what the backup wrote"},
  };
  for (const auto& c : cases) {
    // The file is written with its original content first, so each case applies only its own
    // change.
    WriteText(orders, "1\n2\n");
    c.make();
    // Longer content is reported by its size, 6 bytes against 4; same-size content with other
    // bytes is reported by its digest.
    EXPECT_EQ(Mismatch(), c.message) << c.change;
    fs::remove(orders);
  }
}

TEST_F(BackupManifest, ALinkInPlaceOfAFileIsRefused) {
  const std::string orders = scratch_.Path() + kPathSeparator + "orders.txt";
  fs::remove(orders);
  fs::create_symlink(scratch_ / "orders.sql", orders);
  // A link is refused even where it points to another file of the backup.
  EXPECT_EQ(Mismatch(), "The file " + orders + " is not a plain file, as the backup wrote it");
}

// Files' owners are numbered accounts on POSIX systems only; Windows' files count as the program's own.
#ifndef _WIN32
TEST_F(BackupManifest, AFileOfAnotherAccountIsRefusedUnlessThatAccountMayWriteThem) {
  // Changing a file's owner needs root, so the test is skipped for other users.
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another account takes root";
  // lchown changes the file itself, not a link's target; 65534 is used as another account's
  // number.
  ASSERT_EQ(lchown((scratch_ / "orders.txt").c_str(), 65534, 65534), 0);
  // The message names the owner's number.
  EXPECT_EQ(Mismatch(), "The file " + scratch_ / "orders.txt" + " belongs to another account (65534)");
  // The server's account writes the data files itself in the old way.
  EXPECT_EQ(ManifestMismatch(scratch_.Path(), entries_, {OwnAccount(), 65534}), std::nullopt);
}
#endif

TEST(ReadManifest, ADamagedManifestIsRefusedNamingTheLine) {
  const std::string header = "# Sorvane backup manifest: SHA-256, size in bytes, file name\n";
  const std::string digest(64, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {"", "The manifest m is empty"},
      {"not a manifest\n", "The manifest m is damaged at line 1"},
      {header + digest + "  4\n", "The manifest m is damaged at line 2"},
      {header + std::string(63, 'a') + "  4  t.sql\n", "The manifest m is damaged at line 2"},
      {header + std::string(64, 'A') + "  4  t.sql\n", "The manifest m is damaged at line 2"},
      {header + digest + "  -4  t.sql\n", "The manifest m is damaged at line 2"},
      {header + digest + "  4  ../t.sql\n", "The manifest m is damaged at line 2"},
      {header + digest + "  4  t.sql\n" + digest + "  4  t.sql\n", "The manifest m is damaged at line 3"},
  };
  // ReadManifest must throw EManifestProblem; returning normally counts as a failure.
  for (const auto& [text, message] : cases) {
    try {
      ReadManifest(text, "m");
      ADD_FAILURE() << text << " was read";
    } catch (const EManifestProblem& problem) {
      EXPECT_EQ(problem.what(), message) << text;
    }
  }
}

}  // namespace
}  // namespace sorvane::testing
