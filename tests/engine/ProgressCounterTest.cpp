// The counts of an operation kept from several threads.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ProgressCounter.h"
#include "tests/engine/RecordingUi.h"

namespace sorvane::testing {
namespace {

TEST(ProgressCounter, CountsFromSeveralThreadsAddUp) {
  constexpr int kThreads = 4;
  constexpr std::uint64_t kRows = 50'000;
  TRecordingUi ui;
  TProgressCounter counter(ui, "Backup", "shop");
  counter.AddToTotals(kThreads, kThreads * kRows);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&counter, t] {
      const std::string table = "t" + std::to_string(t);
      counter.StartTable(table);
      TRowTally tally(&counter);
      for (std::uint64_t row = 0; row < kRows; ++row) tally.AddRow();
      tally.Flush();
      counter.FinishTable(table);
    });
  }
  for (auto& worker : workers) worker.join();
  const auto reports = ui.Reports();
  ASSERT_FALSE(reports.empty());
  const TProgress& last = reports.back();
  EXPECT_EQ(last.operation, "Backup");
  EXPECT_EQ(last.database, "shop");
  EXPECT_EQ(last.tablesDone, 4u);
  EXPECT_EQ(last.tablesTotal, 4u);
  EXPECT_EQ(last.rowsDone, kThreads * kRows);
  EXPECT_EQ(last.rowsEstimate, kThreads * kRows);
  EXPECT_EQ(last.table, "");
  // Rows are reported at most every interval, and at once for the first; tables begun and done
  // at once.
  EXPECT_LT(reports.size(), 2u * kThreads + 20u);
  for (std::size_t i = 1; i < reports.size(); ++i) {
    EXPECT_GE(reports[i].tablesDone, reports[i - 1].tablesDone);
    EXPECT_GE(reports[i].rowsDone, reports[i - 1].rowsDone);
  }
}

TEST(ProgressCounter, TableAtWorkIsTheLatestNotYetDone) {
  TRecordingUi ui;
  TProgressCounter counter(ui, "Restore", "shop");
  counter.StartTable("a");
  counter.StartTable("b");
  EXPECT_EQ(ui.Reports().back().table, "b");
  counter.FinishTable("b");
  EXPECT_EQ(ui.Reports().back().table, "a");
  counter.FinishTable("a");
  EXPECT_EQ(ui.Reports().back().table, "");
}

TEST(ProgressCounter, StopAskedForEndsTheWorkAtItsNextCount) {
  TRecordingUi ui;
  TProgressCounter counter(ui, "Backup", "shop");
  counter.StartTable("a");
  TRowTally tally(&counter);
  for (std::uint64_t row = 0; row < TRowTally::kBatch - 1; ++row) tally.AddRow();
  ui.stopAsked = true;
  // Rows counted in the tally reach the shared counter a batch at a time; that is where it stops.
  EXPECT_THROW(tally.AddRow(), TOperationStopped);
  EXPECT_THROW(counter.StartTable("b"), TOperationStopped);
  EXPECT_THROW(counter.FinishTable("a"), TOperationStopped);
  EXPECT_EQ(counter.RowsDone(), TRowTally::kBatch);
}

}  // namespace
}  // namespace sorvane::testing
