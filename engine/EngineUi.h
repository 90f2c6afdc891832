// How the engine speaks to the person in front of it: message boxes, pointers, the monitor pane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sorvane {

// Implemented by the window with real message boxes and cursors, by sorvane-tool on the
// console, and by tests with a recorder. Every call is modal: it returns once the person
// has closed the box.
// How far a backup, restore, repair or optimize has got.
struct TProgress {
  std::string operation;  // "Backup", "Restore", "Repair" or "Optimize"
  std::string database;
  std::string table;  // the table at work; empty between tables
  std::size_t tablesDone = 0;
  std::size_t tablesTotal = 0;
  // Rows carried so far against the server's estimate of them (information_schema.TABLES).
  std::uint64_t rowsDone = 0;
  std::uint64_t rowsEstimate = 0;
};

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
  // Called often, and from any thread of the operation at work: it must be cheap and safe to call
  // at once from several threads. Shows nothing unless a face shows progress.
  virtual void ShowProgress(const TProgress& /*progress*/) {}
  // True once the person asked the operation at work to stop; read from any of its threads.
  virtual bool StopRequested() { return false; }
};

// The monitor pane: every line appended is shown, in order.
class IMonitorPane {
 public:
  virtual ~IMonitorPane() = default;
  virtual void AppendLine(const std::string& line) = 0;
};

}  // namespace sorvane
