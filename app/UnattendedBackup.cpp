// The unattended backup, with or without a window.
#include "app/UnattendedBackup.h"

#include <exception>

#include "app/DefaultErrorBox.h"
#include "app/SessionSettings.h"
#include "engine/ConsoleUi.h"

namespace sorvane {

bool RunUnattendedBackup(TBkDataMod& BkDataMod, bool singleBkFile) {
  return singleBkFile ? BkDataMod.AutoBackupDbToFile() : BkDataMod.AutoBackupDB();
}

int RunUnattendedBackupWithoutWindow(const std::string& settingsPath, std::ostream& messages) {
  TConsoleUi ui(messages);
  TBkDataMod BkDataMod(ui);
  try {
    const TSettings settings = LoadSessionSettings(BkDataMod, settingsPath);
    if (settings.dbName.empty()) {
      ui.Say("No database is set (dbname), so no backup was made. Nothing was sent.");
      return 1;
    }
    // The backup connects for itself and stays silent when it cannot; a scheduler's log
    // should say why nothing was written. An open connection is the one the backup uses.
    if (!BkDataMod.Connect()) {
      ui.Say("Could not connect to the server " + BkDataMod.GetHost() + " as " + BkDataMod.GetLogin() +
             ", so no backup of " + settings.dbName + " was made. " + BkDataMod.ConnectFailure());
      return 1;
    }
    if (RunUnattendedBackup(BkDataMod, settings.singleBkFile)) return 0;
    // A database without tables, for one, ends the backup without a word.
    if (ui.Shown() == 0) ui.Say("No backup of " + settings.dbName + " was made.");
    return 1;
  } catch (const std::exception& failure) {
    ui.Say(DefaultErrorText(failure.what()));
    return 1;
  }
}

}  // namespace sorvane
