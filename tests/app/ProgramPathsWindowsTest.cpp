// The program's own files on Windows: beside the executable, joined with "\", under a drive's
// root as under any folder; c:\MySqlBackup when the settings name no backup folder.
#include <gtest/gtest.h>

#include "app/ProgramPaths.h"
#include "support/FileUtils.h"

namespace sorvane::testing {
namespace {

// Expects ProgramFolder to hold the test executable itself, and the settings path to be that
// folder joined with a single backslash.
TEST(ProgramPathsWindows, FilesLieBesideTheExecutable) {
  const std::string folder = ProgramFolder();
  // Streaming the folder into the failure message shows which folder was searched.
  EXPECT_TRUE(PathExists(folder + "\\" + SORVANE_TEST_PROGRAM_NAME)) << folder;
  EXPECT_EQ(SettingsFilePath(folder), folder + "\\sorvane.ini");
  EXPECT_EQ(DefaultBackupFolder(), "c:\\MySqlBackup");
}

TEST(ProgramPathsWindows, InstallFilesAndManualsUnderAFolderOrADrivesRoot) {
  const struct {
    const char* folder;
    const char* value;
    const char* installFile;
    const char* manual;
    const char* htmlManual;
  } cases[] = {
      {"C:\\Program Files\\Sorvane", "\\data\\shop.zip", "C:\\Program Files\\Sorvane\\data\\shop.zip",
       "C:\\Program Files\\Sorvane\\sorvane.chm", "C:\\Program Files\\Sorvane\\help\\index.html"},
      {"C:\\Program Files\\Sorvane", "data\\shop.zip", "C:\\Program Files\\Sorvane\\data\\shop.zip",
       "C:\\Program Files\\Sorvane\\sorvane.chm", "C:\\Program Files\\Sorvane\\help\\index.html"},
      {"C:\\", "\\shop.zip", "C:\\shop.zip", "C:\\sorvane.chm", "C:\\help\\index.html"},
      {"\\\\COMPUTER\\tools", "\\shop.zip", "\\\\COMPUTER\\tools\\shop.zip", "\\\\COMPUTER\\tools\\sorvane.chm",
       "\\\\COMPUTER\\tools\\help\\index.html"},
  };
  for (const auto& c : cases) {
    // Labels any failure below with the folder of the row being checked.
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(InstallFilePath(c.folder, c.value), c.installFile);
    EXPECT_EQ(HelpFilePath(c.folder), c.manual);
    EXPECT_EQ(HtmlManualPath(c.folder), c.htmlManual);
  }
}

}  // namespace
}  // namespace sorvane::testing
