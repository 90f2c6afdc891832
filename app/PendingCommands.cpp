// The install run, the unattended backup, help and the about box: their places in the window,
// not built yet. Each leaves the window as it is.
#include "app/MainForm.h"

namespace sorvane {

void TCorvelFm::EnterInstallMode() {}

void TCorvelFm::InstallDatabases() {}

void TCorvelFm::Timer1Timer() { Timer1.stop(); }

void TCorvelFm::A_HelpContentExecute() {}

void TCorvelFm::A_AboutExecute() {}

}  // namespace sorvane
