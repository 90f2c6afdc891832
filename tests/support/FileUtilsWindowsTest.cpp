// The file utilities on Windows: DOS attributes read and kept, drive and shared-folder roots,
// the native "\" separator, and deletion past read-only entries.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/FileUtils.h"
#include "support/PlatformFiles.h"
#include "tests/support/FileTestKit.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using testing::TScratchFolder;

// ASSERT_TRUE inside a void helper returns only from this helper, so a refused change does not
// stop the calling test, which goes on with whatever attributes the file has. The path is printed
// to show which file refused.
void SetAttributes(const std::string& path, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
}

TEST(RemoveTrailingSeparator, RemovesOnlyOneNativeSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"\\", ""}, {"c:\\a\\", "c:\\a"}, {"c:\\a\\\\", "c:\\a\\"}, {"a", "a"}, {"a/", "a/"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(RemoveTrailingSeparator(path), expected) << path;
}

TEST(PlatformFiles, DrivesAndSharedFoldersAreRootsAndEverySeparatorCounts) {
  // The empty path, a bare drive in either case, a share, and a bare computer name all count as
  // roots. A folder on a drive, a folder inside a share, or a relative name does not.
  for (const char* root : {"", "c:", "C:", "\\\\COMPUTER\\temp", "\\\\COMPUTER"}) EXPECT_TRUE(platform::IsRootPath(root)) << root;
  for (const char* path : {"c:\\MySqlBackup", "\\\\COMPUTER\\temp\\sub", "backup"})
    EXPECT_FALSE(platform::IsRootPath(path)) << path;
  // RemoveTrailingSeparator cuts only the backslash, but the separator test also accepts the
  // forward slash and the drive colon.
  for (const char c : {'\\', '/', ':'}) EXPECT_TRUE(platform::IsFolderSeparator(c)) << c;
  EXPECT_FALSE(platform::IsFolderSeparator('a'));
}

// Windows keeps the four DOS attributes itself; they are read as they are set, not made up from
// names and modes as on POSIX systems (a name beginning with "." is no hidden file here). Every
// file carries the archive bit, as the system sets it on each new or changed file.
TEST(PlatformFiles, ReadsTheDosAttributesAsTheSystemKeepsThem) {
  TScratchFolder scratch;
  // Each case pairs the Windows attributes set on a fresh file with the platform bits they must
  // read back as.
  struct TCase {
    const char* name;
    DWORD set;
    std::uint8_t expected;
  };
  const TCase cases[] = {
      {"plain.frm", 0, 0},
      {"ro.frm", FILE_ATTRIBUTE_READONLY, platform::kAttrReadOnly},
      {"hidden.frm", FILE_ATTRIBUTE_HIDDEN, platform::kAttrHidden},
      {"system.frm", FILE_ATTRIBUTE_SYSTEM, platform::kAttrSystem},
      {".dotted", 0, 0},
      {"all.frm", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
       platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem},
  };
  for (const auto& c : cases) {
    const std::string path = scratch.Path() + "\\" + c.name;
    WriteText(path, "x");
    // SetFileAttributes replaces the whole set. ORing in the archive bit keeps the one the system
    // gave the new file, so every case reads back with kAttrArchive.
    SetAttributes(path, c.set | FILE_ATTRIBUTE_ARCHIVE);
    // For ro.frm this gives kAttrReadOnly | kAttrArchive, which both the facts and
    // ExternalAttributes must match.
    const std::uint8_t expected = c.expected | platform::kAttrArchive;
    platform::TEntryFacts facts;
    ASSERT_TRUE(platform::ReadEntryFacts(path, false, facts)) << c.name;
    EXPECT_EQ(facts.attributes, expected) << c.name;
    EXPECT_TRUE(facts.isFile);
    // WriteText stored the one byte "x", so the size is 1 in every case.
    EXPECT_EQ(facts.size, 1u);
    EXPECT_EQ(platform::ExternalAttributes(facts), expected) << c.name;
  }
  platform::TEntryFacts folder;
  ASSERT_TRUE(platform::ReadEntryFacts(scratch.Path(), true, folder));
  EXPECT_TRUE(folder.isFolder);
  // The folder's whole byte is not compared; only kAttrDirectory must be among its bits.
  EXPECT_NE(folder.attributes & platform::kAttrDirectory, 0);
}

TEST(SystemTempFolder, IsTheSystemsTemporaryFolderWithoutATrailingSeparator) {
  TScratchFolder scratch;
  // The value is copied into saved before _putenv_s changes the environment, which may invalidate
  // the pointer getenv returned.
  const char* previous = std::getenv("TMP");
  const std::string saved = previous ? previous : "";
  _putenv_s("TMP", (scratch.Path() + "\\").c_str());
  EXPECT_EQ(SystemTempFolder(), scratch.Path());
  // The old value is put back so that later tests see the same temporary folder. An unset TMP is
  // restored as an empty string.
  _putenv_s("TMP", saved.c_str());
}

TEST(CreateFolderPath, CreatesFromTheDriveInward) {
  TScratchFolder scratch;
  // A drive root that already exists must report success.
  EXPECT_TRUE(CreateFolderPath("c:\\"));
  // Three levels below the scratch folder are made in one call, and none of them existed before.
  EXPECT_TRUE(CreateFolderPath(scratch.Path() + "\\a\\b\\c"));
  EXPECT_TRUE(fs::is_directory(scratch.Path() + "\\a\\b\\c"));
  // A trailing backslash still produces the folder x\y.
  EXPECT_TRUE(CreateFolderPath(scratch.Path() + "\\x\\y\\"));
  EXPECT_TRUE(fs::is_directory(scratch.Path() + "\\x\\y"));
  WriteText(scratch.Path() + "\\file", "x");
  // A file standing where a folder is needed makes the call fail.
  EXPECT_FALSE(CreateFolderPath(scratch.Path() + "\\file\\sub"));
}

TEST(DeleteFolder, RemovesReadOnlyHiddenSystemAndNestedEntries) {
  TScratchFolder scratch;
  const std::string folder = scratch.Path() + "\\work";
  fs::create_directories(folder + "\\sub\\nested");
  // The nested file proves that deletion goes two levels down.
  for (const char* name : {"ro.frm", "hidden.MYD", "system.MYI", "sub\\nested\\inner.MYD"}) WriteText(folder + "\\" + name, "x");
  SetAttributes(folder + "\\ro.frm", FILE_ATTRIBUTE_READONLY);
  SetAttributes(folder + "\\hidden.MYD", FILE_ATTRIBUTE_HIDDEN);
  // system.MYI is both system and read-only, so deletion has to get past more than one attribute
  // on the same file.
  SetAttributes(folder + "\\system.MYI", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  // The folder is named with a trailing backslash, and that must be accepted too.
  EXPECT_TRUE(DeleteFolder(folder + "\\"));
  EXPECT_FALSE(fs::exists(folder));
  // Deleting a folder that is not there gives false.
  EXPECT_FALSE(DeleteFolder(scratch.Path() + "\\missing"));
}

TEST(CreatePrivateFolder, MakesANewFolderOfAUniqueNameAndNamesAMissingParent) {
  TScratchFolder scratch;
  const std::string prefix = scratch.Path() + "\\tempvideodata-";
  const std::string first = CreatePrivateFolder(prefix);
  const std::string second = CreatePrivateFolder(prefix);
  EXPECT_NE(first, second);
  for (const auto& folder : {first, second}) {
    // rfind(prefix, 0) is 0 only when the folder name starts with the prefix. Every result is that
    // prefix plus exactly six characters.
    EXPECT_EQ(folder.rfind(prefix, 0), 0u) << folder;
    EXPECT_EQ(folder.size(), prefix.size() + 6) << folder;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
  }
  // The parent is not created. The call throws EOSError, naming the prefix followed by the
  // system's reason.
  const std::string missing = scratch.Path() + "\\missing\\tempvideodata-";
  try {
    CreatePrivateFolder(missing);
    // Reached only when no exception was thrown.
    ADD_FAILURE() << "made a folder in a missing one";
  } catch (const EOSError& failure) {
    EXPECT_EQ(failure.Message(), "Unable to create a folder beginning with " + missing + ": No such file or directory");
  }
}

TEST(CreateNewPrivateFolder, RefusesWhatIsThereAlreadyAndNamesIt) {
  TScratchFolder scratch;
  // The first call makes the folder. The second call on the same path must throw instead of
  // reusing it.
  CreateNewPrivateFolder(scratch.Path() + "\\new");
  EXPECT_TRUE(fs::is_directory(scratch.Path() + "\\new"));
  try {
    CreateNewPrivateFolder(scratch.Path() + "\\new");
    ADD_FAILURE() << "an existing folder was adopted";
  } catch (const EOSError& failure) {
    EXPECT_EQ(failure.Message(), "The folder " + scratch.Path() + "\\new exists already");
  }
}

TEST(ListMatchingFiles, ListsTheFilesOfThatFolderWithoutRegardToCase) {
  TScratchFolder scratch;
  for (const char* name : {"t1.frm", "T2.FRM", "t1.MYD"}) WriteText(scratch.Path() + "\\" + name, name);
  // A folder whose name matches *.frm must not be listed, since only files are wanted.
  fs::create_directory(scratch.Path() + "\\sub.frm");
  std::vector<std::string> names;
  // The mask matches regardless of case, so T2.FRM is listed with t1.frm, while t1.MYD is not.
  EXPECT_TRUE(ListMatchingFiles(scratch.Path() + "\\*.frm", names));
  // The listing order is not fixed, so the names are sorted first. In ASCII uppercase sorts first,
  // which puts T2.FRM before t1.frm.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"T2.FRM", "t1.frm"}));
  // PathExists ignores case as well: T1.myd finds t1.MYD.
  EXPECT_TRUE(PathExists(scratch.Path() + "\\T1.myd"));
  // A wildcard that matches nothing gives false.
  EXPECT_FALSE(PathExists(scratch.Path() + "\\*.txt"));
}

TEST(OpenFile, TheCreatingModeRefusesAnExistingName) {
  TScratchFolder scratch;
  const std::string path = scratch.Path() + "\\t.sql";
  {
    // The x in "wbx" asks for exclusive creation. The inner block closes the handle before the
    // second open.
    TFileHandle file = OpenFile(path, "wbx");
    ASSERT_TRUE(file);
    std::fputs("first", file.get());
  }
  // The name exists, so the second open fails and the file still holds "first".
  EXPECT_FALSE(OpenFile(path, "wbx"));
  EXPECT_EQ(ReadText(path), "first");
}

}  // namespace
}  // namespace sorvane
