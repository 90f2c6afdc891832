// What a backup folder holds: the files by which a restore finds the tables.
#include "engine/BackupFolder.h"

#include "support/FileUtils.h"

namespace sorvane {

std::vector<std::string> TableFilesIn(const std::string& folder) {
  const std::string prefix = !folder.empty() && folder.back() == kPathSeparator ? folder : folder + kPathSeparator;
  std::vector<std::string> names;
  ListMatchingFiles(prefix + "*.frm", names);
  if (names.empty()) ListMatchingFiles(prefix + "*.sql", names);
  return names;
}

}  // namespace sorvane
