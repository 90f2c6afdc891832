// The program's folders and the computer's name on POSIX systems: the executable's folder, the
// home folder, the temporary folder and the host name.
#include <fstream>

#include <gtest/gtest.h>

#include "support/FileUtils.h"
#include "support/MachineIdentity.h"
#include "support/SystemFolders.h"
#include "tests/ShellRun.h"

namespace sorvane::testing {
namespace {

TEST(SystemFolders, ExecutableFolderHoldsTheRunningProgram) {
  const std::string folder = platform::ExecutableFolder();
  // rfind('/', 0) is 0 only for a folder that begins with '/', that is, an absolute one. ASSERT
  // stops the test before the later checks use the folder.
  ASSERT_EQ(folder.rfind('/', 0), 0u) << folder;
  EXPECT_NE(folder.back(), '/');
  EXPECT_TRUE(PathExists(folder + "/" + SORVANE_TEST_PROGRAM_NAME)) << folder;
}

TEST(SystemFolders, DefaultBackupFolderLiesInTheHomeFolder) {
  const char* saved = std::getenv("HOME");
  const std::string home = saved ? saved : "";
  const struct {
    const char* home;
    const char* folder;
  } cases[] = {{"/home/ann", "/home/ann/MySqlBackup"}, {"/home/ann/", "/home/ann/MySqlBackup"}, {"/", "/MySqlBackup"}};
  for (const auto& c : cases) {
    SetVariable("HOME", c.home);
    EXPECT_EQ(platform::DefaultBackupFolder(), c.folder) << c.home;
  }
  // HOME is put back for later tests; an unset HOME returns as empty.
  SetVariable("HOME", home);
}

TEST(SystemFolders, SharedFolderProposalIsTheTemporaryFolder) {
  EXPECT_EQ(platform::ProposedSharedFolder(), SystemTempFolder());
}

TEST(SystemFolders, ComputerNameIsTheHostNameUnlessLongerThanFifteen) {
  std::string hostName;
  std::getline(std::ifstream("/proc/sys/kernel/hostname"), hostName);
  // A host name longer than fifteen characters gives an empty computer name. The expected value is
  // the first line of the kernel's hostname file.
  EXPECT_EQ(LocalComputerName(), hostName.size() <= 15 ? hostName : "");
}

}  // namespace
}  // namespace sorvane::testing
