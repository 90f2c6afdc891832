// Records what the engine shows and writes, in place of the window.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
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
  void ShowProgress(const TProgress& progress) override {
    std::lock_guard lock(progressMutex_);
    reports_.push_back(progress);
    if (stopWhen && stopWhen(progress)) stopAsked = true;
  }
  bool StopRequested() override { return stopAsked; }

  // The progress reports so far, in order.
  std::vector<TProgress> Reports() {
    std::lock_guard lock(progressMutex_);
    return reports_;
  }
  // Forgets the reports, and any stop asked for, before the next operation.
  void ClearProgress() {
    std::lock_guard lock(progressMutex_);
    reports_.clear();
    stopAsked = false;
  }

  std::vector<TMessage> messages;
  std::vector<std::string> monitorLines;
  int hourglassDepth = 0;
  int hourglassShown = 0;
  // A person pressing Stop on seeing the first report for which this answers true.
  std::function<bool(const TProgress&)> stopWhen;
  std::atomic<bool> stopAsked = false;

 private:
  std::mutex progressMutex_;
  std::vector<TProgress> reports_;
};

}  // namespace sorvane::testing
