// The Help menu: the manual beside the executable, and the about box.
#include "app/FormAbout.h"
#include "app/MainForm.h"
#include "app/ProgramPaths.h"

namespace sorvane {

// The desktop opens the compiled manual with its viewer. Many desktops have no viewer for it, so
// the same manual's pages beside the program go to the browser instead.
void TCorvelFm::A_HelpContentExecute() {
  if (!dialogs_.ShellOpen(HelpFilePath(programFolder_))) dialogs_.ShellOpen(HtmlManualPath(programFolder_));
}

// A fresh box for each showing, gone when it closes.
void TCorvelFm::A_AboutExecute() {
  TFmAbout FmAbout(dialogs_, this);
  FmAbout.exec();
}

}  // namespace sorvane
