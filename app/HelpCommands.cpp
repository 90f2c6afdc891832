// The Help menu: the manual beside the executable, and the about box.
#include "app/FormAbout.h"
#include "app/MainForm.h"
#include "app/ProgramPaths.h"

namespace sorvane {

// The desktop opens the manual with its viewer; a missing file or viewer is the desktop's to report.
void TCorvelFm::A_HelpContentExecute() { dialogs_.ShellOpen(HelpFilePath(programFolder_)); }

// A fresh box for each showing, gone when it closes.
void TCorvelFm::A_AboutExecute() {
  TFmAbout FmAbout(dialogs_, this);
  FmAbout.exec();
}

}  // namespace sorvane
