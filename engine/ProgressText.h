// Progress as one short line of text, with the time left: for faces that show it as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/EngineUi.h"

namespace sorvane {

// The share of the work done, 0 to 1: rows against their estimate where there is one, else tables.
double ShareDone(const TProgress& progress);

// The seconds left when the share done took `elapsed` seconds and the rest goes at the same pace;
// nothing while too little is done, or too little time has passed, to tell.
std::optional<double> SecondsLeft(double elapsed, double shareDone);

// "42 s", "3:07" or "1:02:03" (hours, minutes, seconds), rounded up to the second.
std::string DurationText(double seconds);

// "Backup shop: 3/10 tables, 120000/400000 rows (30%), orders, 0:42 left", at most `width`
// bytes (the table's name is cut first, then the end).
std::string ProgressLine(const TProgress& progress, std::optional<double> secondsLeft, std::size_t width);

}  // namespace sorvane
