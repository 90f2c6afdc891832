// How the engine speaks to the person: through the window's dialog seam and its wait cursor.
#pragma once

#include "app/Cursors.h"
#include "app/Dialogs.h"
#include "engine/EngineUi.h"

namespace sorvane {

class TWindowEngineUi : public IEngineUi {
 public:
  explicit TWindowEngineUi(IDialogs& dialogs) : dialogs_(dialogs) {}

  void ShowMessage(const std::string& text) override { dialogs_.ShowMessage(text); }
  void ShowError(const std::string& text) override { dialogs_.ShowBox(TBoxKind::Error, text); }
  void HourglassOn() override { hourglass_.On(); }
  void HourglassOff() override { hourglass_.Off(); }

 private:
  IDialogs& dialogs_;
  TQtHourglass hourglass_;
};

}  // namespace sorvane
