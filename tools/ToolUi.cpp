// sorvane-tool's face of the engine, with a progress line on a terminal.
#include "tools/ToolUi.h"

#include "engine/ProgressText.h"
#include "tools/ConsoleSignals.h"

namespace sorvane::tool {

namespace {

// Narrower than the narrowest terminal, so that the line never wraps and "\r" reaches its start.
constexpr std::size_t kLineWidth = 79;

}  // namespace

void TToolUi::ShowMessage(const std::string& text) {
  std::lock_guard lock(mutex_);
  ClearLine();
  TConsoleUi::ShowMessage(text);
}

void TToolUi::ShowError(const std::string& text) {
  std::lock_guard lock(mutex_);
  ClearLine();
  TConsoleUi::ShowError(text);
}

void TToolUi::ShowProgress(const TProgress& progress) {
  if (!showProgress_) return;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex_);
  const std::string operation = progress.operation + '\n' + progress.database;
  if (operation != started_) {
    started_ = operation;
    start_ = now;
  }
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const std::string line = ProgressLine(progress, SecondsLeft(elapsed, ShareDone(progress)), kLineWidth);
  // Blanks over what is left of a longer line before.
  messages_ << '\r' << line << std::string(drawn_ > line.size() ? drawn_ - line.size() : 0, ' ') << std::flush;
  drawn_ = line.size();
}

bool TToolUi::StopRequested() { return InterruptAsked(); }

void TToolUi::EndProgress() {
  std::lock_guard lock(mutex_);
  ClearLine();
  started_.clear();
}

void TToolUi::ClearLine() {
  if (drawn_ == 0) return;
  messages_ << '\r' << std::string(drawn_, ' ') << '\r' << std::flush;
  drawn_ = 0;
}

}  // namespace sorvane::tool
