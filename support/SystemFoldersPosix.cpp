// The program's folders on POSIX systems. The program lies where the kernel says its executable
// was loaded from; a user's own files live in the home folder, and a folder that a server on
// another computer writes into is mounted from that computer, so the proposal is only a start:
// the temporary folder.
#include "support/SystemFolders.h"

#include <cstdlib>
#include <filesystem>

#include "support/FileUtils.h"

namespace sorvane::platform {

std::string ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

std::string DefaultBackupFolder() {
  const char* home = std::getenv("HOME");
  return RemoveTrailingSeparator(home ? home : "") + "/MySqlBackup";
}

std::string ProposedSharedFolder() { return SystemTempFolder(); }

}  // namespace sorvane::platform
