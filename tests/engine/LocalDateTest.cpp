// The six-digit date that names dated backups.
#include "engine/LocalDate.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(LocalDate, TwoDigitsEachForYearMonthDay) {
  std::tm date{};
  // tm_year counts from 1900 and tm_mon from 0, so 106, 5, 19 is 2006-06-19, printed as "060619".
  date.tm_year = 106, date.tm_mon = 5, date.tm_mday = 19;
  EXPECT_EQ(FormatYymmdd(date), "060619");
  // The year 2000 keeps its leading zeros: "000101".
  date.tm_year = 100, date.tm_mon = 0, date.tm_mday = 1;
  EXPECT_EQ(FormatYymmdd(date), "000101");
  date.tm_year = 126, date.tm_mon = 11, date.tm_mday = 31;
  EXPECT_EQ(FormatYymmdd(date), "261231");
}

TEST(LocalDate, TodayIsSixDigits) {
  const std::string today = TodayYymmdd();
  ASSERT_EQ(today.size(), 6u);
  // Every character must be a digit.
  EXPECT_EQ(today.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace sorvane
