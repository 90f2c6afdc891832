// Program entry: the application, the data module and the main window, then the event loop.
#include <QApplication>
#include <string>
#include <vector>

#include "app/Cursors.h"
#include "app/MainForm.h"
#include "app/ProgramPaths.h"
#include "app/QtDialogs.h"
#include "app/QtText.h"
#include "app/StartMode.h"
#include "app/WindowEngineUi.h"
#include "engine/BkData.h"

int main(int argc, char* argv[]) {
  using namespace sorvane;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));

  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) arguments.push_back(FromQt(argument));
  const TStartMode startMode = StartModeOf(arguments);

  TQtBusyCursor busyCursor;
  SetBusyIndicator(&busyCursor);
  TQtDialogs dialogs;
  TWindowEngineUi engineUi(dialogs);
  TBkDataMod BkDataMod(engineUi);
  TCorvelFm CorvelFm(BkDataMod, dialogs, startMode, SettingsFilePath());
  if (startMode == TStartMode::Install) CorvelFm.EnterInstallMode();
  CorvelFm.show();
  const int exitCode = QApplication::exec();
  SetBusyIndicator(nullptr);
  return exitCode;
}
