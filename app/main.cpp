// Program entry: the application, the data module and the main window, then the event loop.
// Where no display can show the window, an unattended run backs up without one and any other
// run says what works there instead.
#include <QApplication>
#include <QCoreApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/Cursors.h"
#include "app/Display.h"
#include "app/MainForm.h"
#include "app/ProgramPaths.h"
#include "app/QtDialogs.h"
#include "app/QtText.h"
#include "app/StartMode.h"
#include "app/UnattendedBackup.h"
#include "app/WindowEngineUi.h"
#include "engine/BkData.h"

namespace {

int SayNoDesktop() {
  std::cerr << sorvane::kNoDesktopSentence << '\n';
  return sorvane::kNoDesktopStatus;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace sorvane;
  // Asked before Qt starts, which would end the program where no display answers: over SSH, or
  // from a scheduler that starts the unattended run.
  const bool unattendedAsked = StartModeOf(std::vector<std::string>(argv + 1, argv + argc)) == TStartMode::Unattended;
  const bool headlessOnPurpose = HeadlessPlatformChosen();
  if (!DisplayNamed()) {
    if (unattendedAsked) {
      const QCoreApplication application(argc, argv);
      return RunUnattendedBackupWithoutWindow(SettingsFilePath(ProgramFolder()), std::cerr);
    }
    if (!headlessOnPurpose) return SayNoDesktop();
  }
  FallBackToOffscreen();

  TPlatformMessagesHeld platformMessages;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));

  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) arguments.push_back(FromQt(argument));
  const TStartMode startMode = StartModeOf(arguments);
  const std::string programFolder = ProgramFolder();
  if (!WindowsCanBeSeen() && (startMode == TStartMode::Unattended || !headlessOnPurpose)) {
    platformMessages.Drop();
    if (startMode != TStartMode::Unattended) return SayNoDesktop();
    return RunUnattendedBackupWithoutWindow(SettingsFilePath(programFolder), std::cerr);
  }
  platformMessages.Release();

  TQtBusyCursor busyCursor;
  SetBusyIndicator(&busyCursor);
  TQtDialogs dialogs;
  TWindowEngineUi engineUi(dialogs);
  TBkDataMod BkDataMod(engineUi);
  TCorvelFm CorvelFm(BkDataMod, dialogs, engineUi.Gauge(), startMode, programFolder);
  if (startMode == TStartMode::Install) CorvelFm.EnterInstallMode();
  CorvelFm.show();
  const int exitCode = QApplication::exec();
  SetBusyIndicator(nullptr);
  if (startMode == TStartMode::Unattended) return CorvelFm.FAutoBackupWritten ? 0 : 1;
  return exitCode;
}
