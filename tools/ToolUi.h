// sorvane-tool's face of the engine: the console's one-line messages, a progress line redrawn in
// place on a terminal, and Ctrl-C as the request to stop.
#pragma once

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>

#include "engine/ConsoleUi.h"

namespace sorvane::tool {

class TToolUi : public TConsoleUi {
 public:
  // The progress line is drawn on `messages` when showProgress (a person watches a terminal).
  TToolUi(std::ostream& messages, std::ostream* monitor, bool showProgress)
      : TConsoleUi(messages, monitor), messages_(messages), showProgress_(showProgress) {}

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowProgress(const TProgress& progress) override;
  bool StopRequested() override;
  // Clears the progress line at the end of a command, so that what follows starts on a clean line.
  void EndProgress();

 private:
  // Blanks the progress line out; under mutex_.
  void ClearLine();

  std::ostream& messages_;
  const bool showProgress_;
  std::mutex mutex_;       // reports come from any thread of the work
  std::size_t drawn_ = 0;  // the length of the line on screen, 0 when there is none
  std::string started_;    // the operation and database the time is measured for
  std::chrono::steady_clock::time_point start_;
};

}  // namespace sorvane::tool
