// Where the program finds its own files.
#include "app/ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>

#include "app/QtText.h"
#include "support/FileUtils.h"

namespace sorvane {

std::string ProgramFolder() { return FromQt(QDir::toNativeSeparators(QCoreApplication::applicationDirPath())); }

std::string SettingsFilePath() { return RemoveTrailingSeparator(ProgramFolder()) + kPathSeparator + "sorvane.ini"; }

std::string DefaultBackupFolder() {
#ifdef _WIN32
  return "c:\\MySqlBackup";
#else
  return FromQt(QDir::homePath()) + "/MySqlBackup";
#endif
}

}  // namespace sorvane
