// A millisecond tick counter over the steady clock.
#include "support/TickCounter.h"

#include <chrono>

namespace sorvane {

std::uint32_t MillisecondTicks() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

}  // namespace sorvane
