// The engine's face on a console: each message one line on standard error.
#include "engine/ConsoleUi.h"

#include <algorithm>

namespace sorvane {

void TConsoleUi::AppendLine(const std::string& line) {
  if (monitor_) *monitor_ << line << '\n' << std::flush;
}

void TConsoleUi::Say(const std::string& text) {
  std::string line = text;
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  messages_ << line << '\n' << std::flush;
  ++shown_;
}

}  // namespace sorvane
