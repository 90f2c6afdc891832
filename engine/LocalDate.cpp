// Today's local date as the six digits that name dated backups.
#include "engine/LocalDate.h"

#include <cstdio>

namespace sorvane {

namespace {

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

}  // namespace

std::string FormatYymmdd(const std::tm& date) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d%02d%02d", (date.tm_year + 1900) % 100, date.tm_mon + 1, date.tm_mday);
  return text;
}

std::string TodayYymmdd() { return FormatYymmdd(LocalTimeNow()); }

}  // namespace sorvane
