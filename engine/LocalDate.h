// Today's local date as the six digits that name dated backups.
#pragma once

#include <ctime>
#include <string>

namespace sorvane {

// Two-digit year, month and day with nothing between them: 19 June 2006 gives "060619".
std::string FormatYymmdd(const std::tm& date);

// Today's local date in that form.
std::string TodayYymmdd();

}  // namespace sorvane
