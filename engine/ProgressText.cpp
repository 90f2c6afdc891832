// Progress as one short line of text, with the time left.
#include "engine/ProgressText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sorvane {

namespace {

// A guess from less than this share, or this time, swings too much to show.
constexpr double kLeastShare = 0.01;
constexpr double kLeastSeconds = 1.0;

// Cuts text to at most `width` bytes without splitting a character of UTF-8.
std::string CutTo(std::string text, std::size_t width) {
  if (text.size() <= width) return text;
  std::size_t end = width;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

double ShareDone(const TProgress& progress) {
  double share = 0;
  if (progress.rowsEstimate > 0) share = double(progress.rowsDone) / double(progress.rowsEstimate);
  else if (progress.tablesTotal > 0) share = double(progress.tablesDone) / double(progress.tablesTotal);
  // The server's estimate of rows may fall short of the rows there are.
  return std::clamp(share, 0.0, 1.0);
}

std::optional<double> SecondsLeft(double elapsed, double shareDone) {
  if (shareDone < kLeastShare || elapsed < kLeastSeconds) return std::nullopt;
  if (shareDone >= 1) return 0.0;
  return elapsed * (1 - shareDone) / shareDone;
}

std::string DurationText(double seconds) {
  const long long total = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
  char text[32];
  if (total < 60) std::snprintf(text, sizeof text, "%lld s", total);
  else if (total < 3600) std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  else std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

std::string ProgressLine(const TProgress& progress, std::optional<double> secondsLeft, std::size_t width) {
  std::string counts = std::to_string(progress.tablesDone) + "/" + std::to_string(progress.tablesTotal) + " tables";
  if (progress.rowsEstimate > 0 || progress.rowsDone > 0) {
    counts += ", " + std::to_string(progress.rowsDone) + "/" + std::to_string(progress.rowsEstimate) + " rows";
    if (progress.rowsEstimate > 0)
      counts += " (" + std::to_string(static_cast<int>(ShareDone(progress) * 100)) + "%)";
  }
  const std::string tail = secondsLeft ? ", " + DurationText(*secondsLeft) + " left" : "";
  // The names give way to the counts: the table's first, then the database's.
  const std::size_t fixed = progress.operation.size() + 3 + counts.size() + tail.size();
  if (fixed >= width) return CutTo(progress.operation + " " + progress.database + ": " + counts + tail, width);
  const std::string database = CutTo(progress.database, width - fixed);
  std::string line = progress.operation + " " + database + ": " + counts;
  if (!progress.table.empty() && line.size() + 2 + tail.size() < width)
    line += ", " + CutTo(progress.table, width - line.size() - 2 - tail.size());
  return line + tail;
}

}  // namespace sorvane
