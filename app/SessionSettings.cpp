// The settings that the data module holds.
#include "app/SessionSettings.h"

#include "app/ProgramPaths.h"

namespace sorvane {

// Values reach the engine before the function returns. proMode, singleBkFile and the install
// section are not handed over and are only returned to the caller.
TSettings LoadSessionSettings(TBkDataMod& BkDataMod, const std::string& settingsPath) {
  TSettings settings = ReadSettings(settingsPath, DefaultBackupFolder());
  BkDataMod.SetHost(settings.host);
  BkDataMod.SetLogin(settings.login);
  BkDataMod.SetDbName(settings.dbName);
  BkDataMod.SetSavePath(settings.savePath);
  BkDataMod.SetPassword(settings.password);
  BkDataMod.SetKeepPreviousDatabase(settings.keepPrevious);
  BkDataMod.SetTlsMode(settings.tlsMode);
  BkDataMod.SetTlsCaFile(settings.tlsCaFile);
  BkDataMod.SetDataFiles(settings.dataFiles);
  BkDataMod.SetConnections(settings.connections);
  return settings;
}

}  // namespace sorvane
