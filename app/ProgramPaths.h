// Where the program finds its own files, and the backup folder it proposes.
#pragma once

#include <string>

namespace sorvane {

// The executable's folder, without a trailing separator (a root keeps its own).
std::string ProgramFolder();

// sorvane.ini in the program's folder.
std::string SettingsFilePath(const std::string& programFolder);

// The manual, sorvane.chm, in the program's folder.
std::string HelpFilePath(const std::string& programFolder);

// The same manual as HTML pages, for desktops without a viewer for compiled help: the first
// page of the folder "help" beside the program.
std::string HtmlManualPath(const std::string& programFolder);

// A file that section "Install" names relative to the program's folder. The value is written
// with a leading separator; one is put in between when it has none, and a root folder's own
// separator is not doubled.
std::string InstallFilePath(const std::string& programFolder, const std::string& value);

// The backup folder when the settings name none: c:\MySqlBackup on Windows, a folder in the
// user's home elsewhere.
std::string DefaultBackupFolder();

}  // namespace sorvane
