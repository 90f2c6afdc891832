// Program entry: the application, the data module and the main window, then the event loop.
// An unattended run with no display to show its window on backs up without one.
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

int main(int argc, char* argv[]) {
  using namespace sorvane;
  // Asked before Qt starts: a scheduler may start the unattended run where no display exists.
  const bool unattendedAsked = StartModeOf(std::vector<std::string>(argv + 1, argv + argc)) == TStartMode::Unattended;
  if (unattendedAsked && !DisplayNamed()) {
    const QCoreApplication application(argc, argv);
    return RunUnattendedBackupWithoutWindow(SettingsFilePath(ProgramFolder()), std::cerr);
  }
  if (unattendedAsked) FallBackToOffscreen();

  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));

  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) arguments.push_back(FromQt(argument));
  const TStartMode startMode = StartModeOf(arguments);
  const std::string programFolder = ProgramFolder();
  if (startMode == TStartMode::Unattended && !WindowsCanBeSeen())
    return RunUnattendedBackupWithoutWindow(SettingsFilePath(programFolder), std::cerr);

  TQtBusyCursor busyCursor;
  SetBusyIndicator(&busyCursor);
  TQtDialogs dialogs;
  TWindowEngineUi engineUi(dialogs);
  TBkDataMod BkDataMod(engineUi);
  TCorvelFm CorvelFm(BkDataMod, dialogs, startMode, programFolder);
  if (startMode == TStartMode::Install) CorvelFm.EnterInstallMode();
  CorvelFm.show();
  const int exitCode = QApplication::exec();
  SetBusyIndicator(nullptr);
  if (startMode == TStartMode::Unattended) return CorvelFm.FAutoBackupWritten ? 0 : 1;
  return exitCode;
}
