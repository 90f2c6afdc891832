// Saving the settings where they cannot be written: a read-only folder, a path whose parent is a
// file, a full disk. The save says "Unable to write to" and the path, and the file keeps what it held.
// And where another account could read or plant files: a stored password keeps the file to its
// owner, and nothing planted beside the file is written or followed.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/Settings.h"
#include "tests/OtherAccount.h"
#include "tests/faults/SmallDisk.h"
#include "tests/support/FileTestKit.h"

namespace sorvane::testing {
namespace {

const TSavedSettings kSaved{.host = "db.example.org", .login = "keeper", .savePath = "/srv/backups/of/a/long/name",
                            .singleBkFile = true, .password = "a password that makes the file longer"};
// Just under a page of the small disk: saving makes it longer than one.
const std::string kEarlier =
    "[General]\nhost=earlier\ndbname=shop\n[Notes]\n; kept by hand\n" + std::string(3900, ';') + "\n";

std::string SaveFailure(const std::string& path, const TSavedSettings& saved = kSaved) {
  try {
    WriteSettings(path, saved);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "saved";
}

// The save as an account of no rights (root may write anywhere). Root that cannot take that
// account would prove nothing: the test stops (the exception fails it).
std::string SaveAsNobody(const std::string& path, const TSavedSettings& saved) {
  if (seteuid(65534) != 0) throw std::runtime_error(std::string("cannot act as nobody: ") + std::strerror(errno));
  const std::string failure = SaveFailure(path, saved);
  if (seteuid(0) != 0) throw std::runtime_error(std::string("cannot act as root again: ") + std::strerror(errno));
  return failure;
}

TEST(SettingsFolderFaults, SaveWhereNothingCanBeWrittenKeepsTheFile) {
  TScratchFolder scratch;
  WriteText(scratch / "file", "a file, not a folder");
  EXPECT_EQ(SaveFailure(scratch / "file/sorvane.ini"), "Unable to write to " + (scratch / "file/sorvane.ini"));
  if (!RunningAsRoot()) GTEST_SKIP() << "a read-only folder and a full disk are mounted as root";

  struct {
    const char* what;
    bool earlierFile;
    void (TSmallDisk::*fault)();
  } cases[] = {
      {"read-only folder with a settings file", true, &TSmallDisk::MakeReadOnly},
      {"read-only folder without one", false, &TSmallDisk::MakeReadOnly},
      {"full disk with a settings file", true, &TSmallDisk::Fill},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSmallDisk disk(scratch / "disk", 64 * 1024);
    const std::string path = disk / "sorvane.ini";
    if (c.earlierFile) WriteText(path, kEarlier);
    (disk.*c.fault)();
    EXPECT_EQ(SaveFailure(path), "Unable to write to " + path);
    if (!c.earlierFile) {
      EXPECT_FALSE(std::filesystem::exists(path));
      continue;
    }
    // Keys saved before the failing one stay saved; every line kept by hand stays whole.
    const std::string kept = ReadText(path);
    EXPECT_THAT(kept, ::testing::HasSubstr("dbname=shop\n"));
    EXPECT_THAT(kept, ::testing::HasSubstr("[Notes]\n"));
    EXPECT_THAT(kept, ::testing::HasSubstr("; kept by hand\n" + std::string(3900, ';') + "\n"));
  }
}

// The new settings replace the file whole: it keeps its permissions, a link to it stays a link, and
// a folder that refuses new files to this account still has a writable settings file written.
TEST(SettingsFolderFaults, SaveReplacesTheFileItselfAsItWas) {
  namespace fs = std::filesystem;
  TScratchFolder scratch;
  fs::create_directories(scratch / "kept");
  WriteText(scratch / "kept/sorvane.ini", kEarlier);
  fs::permissions(scratch / "kept/sorvane.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("kept/sorvane.ini", scratch / "sorvane.ini");

  TSavedSettings withoutPassword = kSaved;
  withoutPassword.password.clear();
  WriteSettings(scratch / "sorvane.ini", withoutPassword);
  EXPECT_TRUE(fs::is_symlink(scratch / "sorvane.ini"));
  EXPECT_THAT(ReadText(scratch / "kept/sorvane.ini"), ::testing::HasSubstr("host=db.example.org\n"));
  EXPECT_EQ(fs::status(scratch / "kept/sorvane.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::directory_iterator(scratch / "kept")->path().filename(), "sorvane.ini");

  // Root may create files in any folder, so the save runs under an account of no rights.
  fs::permissions(scratch / "kept/sorvane.ini", fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                                    ~fs::perms::others_exec);
  fs::permissions(scratch / "kept", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  TSavedSettings inPlace = withoutPassword;
  inPlace.host = "in place";
  const auto saveWithoutRights = [&] {
    return RunningAsRoot() ? SaveAsNobody(scratch / "kept/sorvane.ini", inPlace)
                           : SaveFailure(scratch / "kept/sorvane.ini", inPlace);
  };
  EXPECT_EQ(saveWithoutRights(), "saved");
  const std::string saved = ReadText(scratch / "kept/sorvane.ini");
  EXPECT_THAT(saved, ::testing::HasSubstr("host=in place\n"));

  // A settings file made read-only is not replaced, however open its folder.
  fs::permissions(scratch / "kept", fs::perms::all);
  fs::permissions(scratch / "kept/sorvane.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  inPlace.host = "not saved";
  if (!RunningAsRoot())
    GTEST_SKIP() << "its owner may replace a read-only file: this part takes root, to save as another account";
  EXPECT_EQ(SaveAsNobody(scratch / "kept/sorvane.ini", inPlace),
            "Unable to write to " + (scratch / "kept/sorvane.ini"));
  EXPECT_EQ(ReadText(scratch / "kept/sorvane.ini"), saved);
}

// A shipped settings file readable by all (it carries the install section) becomes its owner's
// alone once a password is stored in it, and stays so; a save without a password keeps the mode.
TEST(SettingsFolderFaults, StoringAPasswordKeepsTheFileToItsOwner) {
  namespace fs = std::filesystem;
  TScratchFolder scratch;
  const std::string path = scratch / "sorvane.ini";
  const auto readableByAll = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  TSavedSettings withoutPassword = kSaved;
  withoutPassword.password.clear();
  struct TCase {
    const TSavedSettings* saved;
    fs::perms after;
  };
  const TCase cases[] = {{&withoutPassword, readableByAll}, {&kSaved, fs::perms::owner_read | fs::perms::owner_write}};
  for (const auto& c : cases) {
    WriteText(path, "[Install]\ndb1=shop\n");
    fs::permissions(path, readableByAll, fs::perm_options::replace);
    WriteSettings(path, *c.saved);
    EXPECT_EQ(fs::status(path).permissions(), c.after) << c.saved->password;
    EXPECT_THAT(ReadText(path), ::testing::HasSubstr("db1=shop\n"));
  }
}

// Another account plants the names a save once wrote to beside the settings file: a file, and a
// link to a file of root's. The save writes neither, and leaves nothing of its own behind.
TEST(SettingsFolderFaults, PlantedFilesBesideTheSettingsAreNeitherWrittenNorFollowed) {
  if (!CanPlayOtherAccount()) GTEST_SKIP() << "playing another account takes root";
  namespace fs = std::filesystem;
  TScratchFolder scratch;
  fs::create_directory(scratch / "app");
  fs::permissions(scratch / "app", fs::perms::all | fs::perms::sticky_bit);
  const std::string path = scratch / "app/sorvane.ini";
  WriteText(path, kEarlier);
  WriteText(scratch / "root-only", "root's own");
  fs::permissions(scratch / "root-only", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  ASSERT_TRUE(RunAsOtherAccount("echo planted > " + path + ".part && ln -s " + scratch / "root-only" + " " + path +
                                ".part-"));
  WriteSettings(path, kSaved);
  EXPECT_EQ(ReadText(path + ".part"), "planted\n");
  EXPECT_EQ(ReadText(scratch / "root-only"), "root's own");
  EXPECT_EQ(fs::status(scratch / "root-only").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(ReadSettings(path, "").host, "db.example.org");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(scratch / "app")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_THAT(names, ::testing::ElementsAre("sorvane.ini", "sorvane.ini.part", "sorvane.ini.part-"));
}

}  // namespace
}  // namespace sorvane::testing
