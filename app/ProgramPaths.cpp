// Where the program finds its own files.
#include "app/ProgramPaths.h"

#include "support/FileUtils.h"
#include "support/SystemFolders.h"

namespace sorvane {

namespace {

// Drops any trailing separator before adding exactly one, so a folder of "/opt/app/" and a name of
// "x" give "/opt/app/x" rather than "/opt/app//x".
std::string InProgramFolder(const std::string& programFolder, const std::string& name) {
  return RemoveTrailingSeparator(programFolder) + kPathSeparator + name;
}

}  // namespace

std::string ProgramFolder() { return platform::ExecutableFolder(); }

std::string SettingsFilePath(const std::string& programFolder) { return InProgramFolder(programFolder, "sorvane.ini"); }

std::string HelpFilePath(const std::string& programFolder) { return InProgramFolder(programFolder, "sorvane.chm"); }

std::string HtmlManualPath(const std::string& programFolder) {
  // The relative part carries a separator of its own, so on a slash platform this gives the folder
  // followed by "/help/index.html".
  return InProgramFolder(programFolder, std::string("help") + kPathSeparator + "index.html");
}

std::string InstallFilePath(const std::string& programFolder, const std::string& value) {
  // A value that already starts with a separator is appended directly. For example, folder
  // "/opt/app/" and value "/data/db1.sql" give "/opt/app/data/db1.sql". Any other value goes
  // through InProgramFolder, which puts the separator in between.
  if (!value.empty() && value.front() == kPathSeparator) return RemoveTrailingSeparator(programFolder) + value;
  return InProgramFolder(programFolder, value);
}

std::string DefaultBackupFolder() { return platform::DefaultBackupFolder(); }

}  // namespace sorvane
