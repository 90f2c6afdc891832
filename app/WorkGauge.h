// How far the work at hand has got and whether the person asked it to stop: written by the
// engine's threads, read by the window's timer.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "engine/EngineUi.h"

namespace sorvane {

class TWorkGauge {
 public:
  // A new piece of work: no progress yet and no stop asked.
  void Begin();
  // Cheap and safe from any thread: only the latest report is kept.
  void Report(const TProgress& progress);
  // The latest report when one came since the last look.
  std::optional<TProgress> TakeFresh();
  void RequestStop() { stop_ = true; }
  bool StopRequested() const { return stop_; }

 private:
  std::mutex mutex_;
  TProgress latest_;
  bool fresh_ = false;
  std::atomic<bool> stop_{false};
};

}  // namespace sorvane
