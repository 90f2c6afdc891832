// A millisecond tick counter: a 32-bit count that only ever moves forward (and wraps).
#pragma once

#include <cstdint>

namespace sorvane {

std::uint32_t MillisecondTicks();

}  // namespace sorvane
