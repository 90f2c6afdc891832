// The work gauge shared by the engine's threads and the window.
#include "app/WorkGauge.h"

namespace sorvane {

void TWorkGauge::Begin() {
  const std::lock_guard lock(mutex_);
  latest_ = TProgress();
  fresh_ = false;
  stop_ = false;
}

void TWorkGauge::Report(const TProgress& progress) {
  const std::lock_guard lock(mutex_);
  latest_ = progress;
  fresh_ = true;
}

std::optional<TProgress> TWorkGauge::TakeFresh() {
  const std::lock_guard lock(mutex_);
  if (!fresh_) return std::nullopt;
  fresh_ = false;
  return latest_;
}

}  // namespace sorvane
