// Records what the engine shows and writes, in place of the window.
#pragma once

#include <string>
#include <vector>

#include "engine/EngineUi.h"

namespace sorvane::testing {

class TRecordingUi : public IEngineUi, public IMonitorPane {
 public:
  struct TMessage {
    std::string box;  // "message" or "error"
    std::string text;
  };

  void ShowMessage(const std::string& text) override { messages.push_back({"message", text}); }
  void ShowError(const std::string& text) override { messages.push_back({"error", text}); }
  void HourglassOn() override { ++hourglassDepth, ++hourglassShown; }
  void HourglassOff() override { --hourglassDepth; }
  void AppendLine(const std::string& line) override { monitorLines.push_back(line); }

  std::vector<TMessage> messages;
  std::vector<std::string> monitorLines;
  int hourglassDepth = 0;
  int hourglassShown = 0;
};

}  // namespace sorvane::testing
