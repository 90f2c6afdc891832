// What a backup folder holds: the files by which a restore finds the tables.
#include "engine/BackupFolder.h"

#include "engine/BackupFileNames.h"
#include "support/FileUtils.h"

namespace sorvane {

namespace {

// Keeps the names that MatchesMask accepts for the mask, in the order given; an empty list gives
// an empty list.
std::vector<std::string> Matching(const std::vector<std::string>& names, const std::string& mask) {
  std::vector<std::string> matching;
  for (const auto& name : names)
    if (MatchesMask(mask, name)) matching.push_back(name);
  return matching;
}

}  // namespace

std::vector<std::string> TableFilesIn(const std::string& folder) {
  // A folder given with or without its final separator lists the same files, and gets exactly one
  // separator before the "*".
  const std::string prefix = !folder.empty() && folder.back() == kPathSeparator ? folder : folder + kPathSeparator;
  std::vector<std::string> names;
  ListMatchingFiles(prefix + "*", names);
  return TableFilesAmong(names);
}

std::vector<std::string> TableFilesAmong(const std::vector<std::string>& names) {
  // The ".frm" files win: only a list without any falls back to the ".sql" files, and from those
  // the database's own file (kDatabaseFileName) is dropped, as it names no table.
  auto tableFiles = Matching(names, "*.frm");
  if (tableFiles.empty()) {
    tableFiles = Matching(names, "*.sql");
    std::erase(tableFiles, std::string(kDatabaseFileName));
  }
  return tableFiles;
}

std::string TableNameOfFile(std::string fileName) {
  const auto dot = fileName.find('.');
  // At most ten characters go from the first dot, fewer when the name ends sooner: "orders.frm"
  // gives "orders". A name without a dot is returned unchanged.
  if (dot != std::string::npos) fileName.erase(dot, 10);
  return fileName;
}

}  // namespace sorvane
