// The program's folders and the computer's name on Windows: the executable's folder by its drive,
// "c:\MySqlBackup", the share "\\COMPUTER\temp" and the NetBIOS name that Windows also gives
// its programs as COMPUTERNAME.
#include <cctype>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/FileUtils.h"
#include "support/MachineIdentity.h"
#include "support/SystemFolders.h"

namespace sorvane::testing {
namespace {

TEST(SystemFoldersWindows, ExecutableFolderHoldsTheRunningProgramUnderItsDrive) {
  const std::string folder = platform::ExecutableFolder();
  ASSERT_GT(folder.size(), 3u);
  EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(folder[0])) && folder.compare(1, 2, ":\\") == 0) << folder;
  EXPECT_NE(folder.back(), '\\');
  EXPECT_EQ(folder.find('/'), std::string::npos) << folder;
  EXPECT_TRUE(PathExists(folder + "\\" + SORVANE_TEST_PROGRAM_NAME)) << folder;
}

TEST(SystemFoldersWindows, DefaultBackupFolderAndSharedFolderProposal) {
  const char* computer = std::getenv("COMPUTERNAME");
  ASSERT_NE(computer, nullptr);
  EXPECT_EQ(LocalComputerName(), computer);
  EXPECT_FALSE(LocalComputerName().empty());
  EXPECT_LE(LocalComputerName().size(), 15u);
  EXPECT_EQ(platform::DefaultBackupFolder(), "c:\\MySqlBackup");
  EXPECT_EQ(platform::ProposedSharedFolder(), std::string("\\\\") + computer + "\\temp");
}

}  // namespace
}  // namespace sorvane::testing
