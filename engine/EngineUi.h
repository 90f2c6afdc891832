// How the engine speaks to the person in front of it: message boxes, pointers, the monitor pane.
#pragma once

#include <string>

namespace sorvane {

// Implemented by the window with real message boxes and cursors, by sorvane-tool on the
// console, and by tests with a recorder. Every call is modal: it returns once the person
// has closed the box.
class IEngineUi {
 public:
  virtual ~IEngineUi() = default;

  // A plain message box: the application title, the text and OK.
  virtual void ShowMessage(const std::string& text) = 0;
  // An error box: the text with the error icon and OK.
  virtual void ShowError(const std::string& text) = 0;
  // The hourglass shown while an archive is packed or unpacked.
  virtual void HourglassOn() = 0;
  virtual void HourglassOff() = 0;
};

// The monitor pane: every line appended is shown, in order.
class IMonitorPane {
 public:
  virtual ~IMonitorPane() = default;
  virtual void AppendLine(const std::string& line) = 0;
};

}  // namespace sorvane
