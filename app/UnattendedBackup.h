// The unattended backup: one backup of the settings' database, with or without a window.
#pragma once

#include <ostream>
#include <string>

#include "engine/BkData.h"

namespace sorvane {

// One archive file when `singleBkFile`, otherwise a dated folder under the backup folder; the
// engine connects, backs up and disconnects. True when the backup was written.
bool RunUnattendedBackup(TBkDataMod& BkDataMod, bool singleBkFile);

// The same run where no window can be shown: the settings file read as the window reads it, each
// message one line on `messages`, and a refused connection said as well, since nobody watches a
// screen. Answers the exit status: 0 when the backup was written, 1 otherwise.
int RunUnattendedBackupWithoutWindow(const std::string& settingsPath, std::ostream& messages);

}  // namespace sorvane
