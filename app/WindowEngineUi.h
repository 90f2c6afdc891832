// How the engine speaks to the person: through the window's dialog seam, its wait cursor and its
// work gauge, from whichever thread the engine runs on.
#pragma once

#include "app/Cursors.h"
#include "app/Dialogs.h"
#include "app/InterfaceThread.h"
#include "app/WorkGauge.h"
#include "engine/EngineUi.h"

namespace sorvane {

class TWindowEngineUi : public IEngineUi {
 public:
  explicit TWindowEngineUi(IDialogs& dialogs) : dialogs_(dialogs) {}

  // The boxes are modal on the interface's thread: the engine waits for the answer.
  void ShowMessage(const std::string& text) override {
    RunOnInterfaceThread([this, &text] { dialogs_.ShowMessage(text); });
  }
  void ShowError(const std::string& text) override {
    RunOnInterfaceThread([this, &text] { dialogs_.ShowBox(TBoxKind::Error, text); });
  }
  void HourglassOn() override { PostToInterfaceThread([this] { hourglass_.On(); }); }
  void HourglassOff() override { PostToInterfaceThread([this] { hourglass_.Off(); }); }
  void ShowProgress(const TProgress& progress) override { gauge_.Report(progress); }
  bool StopRequested() override { return gauge_.StopRequested(); }

  // What the window reads the progress from and asks the work to stop through.
  TWorkGauge& Gauge() { return gauge_; }

 private:
  IDialogs& dialogs_;
  TQtHourglass hourglass_;
  TWorkGauge gauge_;
};

}  // namespace sorvane
