// What a backup folder holds: the files by which a restore finds the tables.
#include "engine/BackupFolder.h"

#include "engine/BackupFileNames.h"
#include "support/FileUtils.h"

namespace sorvane {

std::vector<std::string> TableFilesIn(const std::string& folder) {
  const std::string prefix = !folder.empty() && folder.back() == kPathSeparator ? folder : folder + kPathSeparator;
  std::vector<std::string> names;
  ListMatchingFiles(prefix + "*.frm", names);
  if (names.empty()) {
    ListMatchingFiles(prefix + "*.sql", names);
    std::erase(names, std::string(kDatabaseFileName));
  }
  return names;
}

std::string TableNameOfFile(std::string fileName) {
  const auto dot = fileName.find('.');
  if (dot != std::string::npos) fileName.erase(dot, 10);
  return fileName;
}

}  // namespace sorvane
