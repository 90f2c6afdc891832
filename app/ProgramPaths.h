// Where the program finds its own files, and the backup folder it proposes.
#pragma once

#include <string>

namespace sorvane {

// The executable's folder, without a trailing separator.
std::string ProgramFolder();

// sorvane.ini beside the executable.
std::string SettingsFilePath();

// The backup folder when the settings name none: a folder in the user's home.
std::string DefaultBackupFolder();

}  // namespace sorvane
