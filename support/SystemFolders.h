// The folders that the operating system decides for the program: its own, the default backup
// folder, and the one it proposes to share with a server on another computer.
#pragma once

#include <string>

namespace sorvane::platform {

// The folder of the running program's executable in native form, without a trailing separator
// (a root keeps its own).
std::string ExecutableFolder();

// The backup folder when the settings name none.
std::string DefaultBackupFolder();

// A folder of this computer that a server on another computer can write to under the same name,
// for the single-file runs against such a server.
std::string ProposedSharedFolder();

}  // namespace sorvane::platform
