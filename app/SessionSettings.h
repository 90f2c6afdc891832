// The settings that the data module holds: the session, the unattended backup's database and
// the backup folder, read from the settings file the same way by the window and by a run
// without one.
#pragma once

#include <string>

#include "app/Settings.h"
#include "engine/BkData.h"

namespace sorvane {

// Reads the settings file and hands host, login, password, the TLS mode and CA file, dbname,
// savepath and the way of the data files to the engine; answers every value read, for the
// window's own fields.
TSettings LoadSessionSettings(TBkDataMod& BkDataMod, const std::string& settingsPath);

}  // namespace sorvane
