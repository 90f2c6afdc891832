// Progress as a line of text, and the time left.
#include <gtest/gtest.h>

#include "engine/ProgressText.h"

namespace sorvane {
namespace {

TEST(ProgressText, SecondsLeftAtTheSamePace) {
  const struct {
    double elapsed;
    double share;
    std::optional<double> left;
  } cases[] = {
      {10, 0.5, 10},             // half done in 10 s: 10 s more
      {30, 0.25, 90},
      {100, 0.999, 0.1001},
      {5, 1.0, 0},               // all done
      {5, 0.005, std::nullopt},  // too little done to tell
      {0.5, 0.5, std::nullopt},  // too soon to tell
      {0, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto left = SecondsLeft(c.elapsed, c.share);
    ASSERT_EQ(left.has_value(), c.left.has_value()) << c.elapsed << " " << c.share;
    if (left) {
      EXPECT_NEAR(*left, *c.left, 1e-6) << c.elapsed << " " << c.share;
    }
  }
}

TEST(ProgressText, ShareDoneFromRowsElseTables) {
  const struct {
    TProgress progress;
    double share;
  } cases[] = {
      {{"Backup", "db", "t", 1, 4, 300, 1200}, 0.25},
      {{"Backup", "db", "t", 1, 4, 0, 0}, 0.25},      // no estimate: the tables tell
      {{"Restore", "db", "", 4, 4, 1300, 1200}, 1.0},  // more rows than the server guessed
      {{"Repair", "db", "", 0, 0, 0, 0}, 0.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ShareDone(c.progress), c.share);
}

TEST(ProgressText, DurationRoundsUpToTheSecond) {
  const std::pair<double, const char*> cases[] = {
      {0, "0 s"}, {0.2, "1 s"}, {59, "59 s"}, {60, "1:00"}, {187, "3:07"}, {3723, "1:02:03"}, {-3, "0 s"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(DurationText(seconds), text) << seconds;
}

TEST(ProgressText, LineKeepsItsCountsWithinTheWidth) {
  const TProgress progress{"Backup", "shop", "order lines", 3, 10, 120000, 400000};
  EXPECT_EQ(ProgressLine(progress, 42, 200), "Backup shop: 3/10 tables, 120000/400000 rows (30%), order lines, 42 s left");
  EXPECT_EQ(ProgressLine(progress, std::nullopt, 200), "Backup shop: 3/10 tables, 120000/400000 rows (30%), order lines");
  // The table's name gives way first, never halfway into a character.
  EXPECT_EQ(ProgressLine(progress, 42, 64), "Backup shop: 3/10 tables, 120000/400000 rows (30%), o, 42 s left");
  EXPECT_EQ(ProgressLine({"Restore", "db", "caf\xC3\xA9", 0, 1, 0, 9}, std::nullopt, 43),
            "Restore db: 0/1 tables, 0/9 rows (0%), caf");
  EXPECT_EQ(ProgressLine({"Repair", "shop", "", 0, 12, 0, 0}, std::nullopt, 200), "Repair shop: 0/12 tables");
  EXPECT_EQ(ProgressLine({"Backup", "a_long_name", "t", 0, 2, 0, 0}, std::nullopt, 24), "Backup a_lon: 0/2 tables");
  EXPECT_EQ(ProgressLine(progress, 42, 20), "Backup shop: 3/10 ta");
}

}  // namespace
}  // namespace sorvane
