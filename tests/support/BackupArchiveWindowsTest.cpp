// The backup archive on Windows: the DOS attributes travel in the entries' external attributes
// and come back on unpacking, from archives made here and on POSIX systems alike.
#include <windows.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/BackupArchive.h"
#include "support/PlatformFiles.h"
#include "tests/support/FileTestKit.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using testing::TScratchFolder;

// Only these four bits are compared; bits such as FILE_ATTRIBUTE_NORMAL or the not-indexed flag
// are masked out.
constexpr DWORD kDosAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// GetFileAttributesA returns INVALID_FILE_ATTRIBUTES (all bits set) on failure, so a missing file
// shows up here as all four bits set.
DWORD DosAttributes(const std::string& path) { return GetFileAttributesA(path.c_str()) & kDosAttributes; }

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Unsorted; callers wrap it in Sorted when order matters.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

TEST(BackupArchive, PacksPlainFilesAndUnpacksThemWithTheirAttributes) {
  TScratchFolder scratch;
  const std::string work = scratch.Path() + "\\work", out = scratch.Path() + "\\out";
  const std::string archive = scratch.Path() + "\\backup.zip";
  fs::create_directories(work);
  fs::create_directories(out);
  const std::pair<const char*, DWORD> files[] = {
      {"t1.frm", FILE_ATTRIBUTE_ARCHIVE},
      {"ro.MYI", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
      {"plain.MYD", FILE_ATTRIBUTE_ARCHIVE},
      {"hidden.frm", FILE_ATTRIBUTE_HIDDEN},  // hidden and system files stay out of a backup
      {"system.frm", FILE_ATTRIBUTE_SYSTEM},
  };
  for (const auto& [name, attributes] : files) {
    WriteText(work + "\\" + name, std::string(1000, name[0]));
    // The attributes replace whatever the write left, so each file holds exactly the set listed.
    ASSERT_TRUE(SetFileAttributesA((work + "\\" + name).c_str(), attributes));
  }
  PackBackupFolder(archive, work);
  // The empty list means no entry was skipped.
  EXPECT_EQ(UnpackBackupArchive(archive, out), std::vector<std::string>{});
  EXPECT_EQ(Sorted(FolderNames(out)), (std::vector<std::string>{"plain.MYD", "ro.MYI", "t1.frm"}));
  for (const char* name : {"t1.frm", "ro.MYI", "plain.MYD"}) {
    EXPECT_EQ(ReadText(out + "\\" + name), std::string(1000, name[0])) << name;
    // The read-only and archive bits come back as the source files had them.
    EXPECT_EQ(DosAttributes(out + "\\" + name), DosAttributes(work + "\\" + name)) << name;
  }
  EXPECT_FALSE(fs::exists(out + "\\hidden.frm"));
  EXPECT_FALSE(fs::exists(out + "\\system.frm"));
}

// An archive made elsewhere: a DOS entry's attributes come back as they are; a Unix entry's
// read-only state is its owner's write permission.
TEST(BackupArchive, UnpacksTheAttributesOfEntriesMadeOnDosAndOnUnix) {
  TScratchFolder scratch;
  const std::string archivePath = scratch.Path() + "\\other.zip", out = scratch.Path() + "\\out";
  fs::create_directories(out);
  struct TEntry {
    const char* name;
    std::uint8_t host;
    std::uint32_t external;
    DWORD expected;
  };
  // For Unix entries, read-only follows the owner write bit of the mode in the high half, even
  // where the low byte says otherwise, as in unix-rw; the archive bit from the low byte is kept.
  const TEntry entries[] = {
      {"dos-hidden.frm", ZIP_OPSYS_DOS, platform::kAttrHidden | platform::kAttrArchive,
       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
      {"dos-system-ro.frm", ZIP_OPSYS_DOS, platform::kAttrSystem | platform::kAttrReadOnly | platform::kAttrArchive,
       FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
      {"unix-ro.MYD", ZIP_OPSYS_UNIX, (0100444u << 16) | platform::kAttrArchive,
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
      {"unix-rw.MYD", ZIP_OPSYS_UNIX, (0100644u << 16) | platform::kAttrReadOnly | platform::kAttrArchive,
       FILE_ATTRIBUTE_ARCHIVE},
  };
  {
    int error = 0;
    // ZIP_TRUNCATE starts the archive empty even if the file exists.
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& e : entries) {
      // Each entry's data is its own name. freep 0 keeps libzip from freeing the string literal.
      zip_source_t* source = zip_source_buffer(archive, e.name, std::char_traits<char>::length(e.name), 0);
      const zip_int64_t index = zip_file_add(archive, e.name, source, ZIP_FL_OVERWRITE);
      ASSERT_GE(index, 0);
      // Sets each entry's host system along with its attributes, so the unpacker reads them as DOS
      // or Unix.
      ASSERT_EQ(zip_file_set_external_attributes(archive, index, 0, e.host, e.external), 0);
    }
    // The archive is written at close, so the buffer sources are read here; string literals
    // outlive that.
    ASSERT_EQ(zip_close(archive), 0);
  }
  EXPECT_EQ(UnpackBackupArchive(archivePath, out), std::vector<std::string>{});
  for (const auto& e : entries) {
    // Each file holds its own name, as written by the buffer source above.
    EXPECT_EQ(ReadText(out + "\\" + e.name), e.name);
    EXPECT_EQ(DosAttributes(out + "\\" + e.name), e.expected) << e.name;
  }
}

}  // namespace
}  // namespace sorvane
