// Install mode: the window reduced to the login area, and Connect installing the databases and
// scripts that section "Install" of the settings names.
#include <exception>

#include "app/MainForm.h"
#include "app/ProgramPaths.h"
#include "engine/BatchConventions.h"

namespace sorvane {

namespace {

// The login area alone: host, login, password, the two buttons and the computer's labels.
constexpr int kInstallPanelHeight = 120;

// The databases whose archives are set, in the order they are installed.
std::string AnnouncedNames(const std::string& db1, const std::string& dbFile1, const std::string& db2,
                           const std::string& dbFile2) {
  if (dbFile1.empty()) return dbFile2.empty() ? std::string() : db2;
  return dbFile2.empty() ? db1 : db1 + ", " + db2;
}

}  // namespace

void TCorvelFm::EnterInstallMode() {
  Panel1->hide();
  Panel3->hide();
  Panel2->resize(Panel2->width(), kInstallPanelHeight);
  FitToContent();
  FInstallMode = true;
  A_ShowHelp->setVisible(false);
  A_ShowMaintenance->setVisible(false);
  A_ShowActions->setVisible(false);
  dialogs_.ShowBox(TBoxKind::Information, "You need to connect the SQL server to install the databases.");
}

void TCorvelFm::InstallDatabases() {
  if (!ConnectServer()) {
    // The server's own reason tells the person what to change before retrying.
    if (dialogs_.Confirm("Connection to the SQL server fail. Do you want to retry?\n\n" + BkDataMod.ConnectFailure()))
      return;
    dialogs_.ShowBox(TBoxKind::Information,
                     "You may need to create the database after you work out how to connect to the SQL server.");
    close();
    return;
  }
  dialogs_.ShowBox(TBoxKind::Information, "Ready to install " + AnnouncedNames(FDb1, FDbFile1, FDb2, FDbFile2));
  std::string workFolder;
  if (!ChooseTempFolder(workFolder)) return;
  try {
    InstallDatabase(FDb1, FDbFile1, workFolder);
    InstallDatabase(FDb2, FDbFile2, workFolder);
    RunInstallScript(FSqlFile1);
    RunInstallScript(FSqlFile2);
  } catch (const std::exception& failure) {
    dialogs_.ShowBox(TBoxKind::Error, FailureText(failure, " while installing databases."));
  }
  DisconnectServer();
  close();
}

void TCorvelFm::InstallDatabase(const std::string& db, const std::string& archiveFile, const std::string& workFolder) {
  if (archiveFile.empty()) return;
  const std::string archive = InstallFilePath(programFolder_, archiveFile);
  if (Work("Install", db, [&] { return BkDataMod.RestoreDbFromFile(db, archive, workFolder); })) {
    dialogs_.ShowBox(TBoxKind::Information, "Database " + db + " is created.");
  } else {
    dialogs_.ShowBox(TBoxKind::Warning,
                     "Database " + db + " is not created. You may need to call Sorvane to install later.");
  }
}

void TCorvelFm::RunInstallScript(const std::string& scriptFile) {
  if (scriptFile.empty()) return;
  const std::string script = InstallFilePath(programFolder_, scriptFile);
  if (!Work("Install", scriptFile, [&] { return BkDataMod.RunScriptFile(script); })) {
    dialogs_.ShowBox(TBoxKind::Warning, scriptFile +
                                            " is not executed sucessfully. You might need to call Sorvane to run "
                                            "it again later.");
  }
}

}  // namespace sorvane
