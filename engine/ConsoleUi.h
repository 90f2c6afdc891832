// The engine's face on a console: each message one line on standard error, and the monitor
// pane on standard output when asked for. For runs that have no window to show boxes in.
#pragma once

#include <ostream>
#include <string>

#include "engine/EngineUi.h"

namespace sorvane {

class TConsoleUi : public IEngineUi, public IMonitorPane {
 public:
  // Messages go to `messages`; monitor lines to `monitor` when it is given.
  explicit TConsoleUi(std::ostream& messages, std::ostream* monitor = nullptr)
      : messages_(messages), monitor_(monitor) {}

  void ShowMessage(const std::string& text) override { Say(text); }
  void ShowError(const std::string& text) override { Say(text); }
  void HourglassOn() override {}
  void HourglassOff() override {}
  void AppendLine(const std::string& line) override;

  // Writes a text as one line: its line breaks become blanks.
  void Say(const std::string& text);
  // How many messages were shown so far.
  int Shown() const { return shown_; }

 private:
  std::ostream& messages_;
  std::ostream* monitor_;
  int shown_ = 0;
};

}  // namespace sorvane
