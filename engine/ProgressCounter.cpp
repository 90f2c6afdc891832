// How far an operation has got, counted from every thread that works on it.
#include "engine/ProgressCounter.h"

#include <algorithm>

namespace sorvane {

TProgressCounter::TProgressCounter(IEngineUi& ui, std::string operation, std::string database)
    : ui_(ui), operation_(std::move(operation)), database_(std::move(database)) {}

void TProgressCounter::AddToTotals(std::size_t tables, std::uint64_t rowsEstimate) {
  tablesTotal_.fetch_add(tables, std::memory_order_relaxed);
  rowsEstimate_.fetch_add(rowsEstimate, std::memory_order_relaxed);
}

void TProgressCounter::StartTable(const std::string& table) {
  // Checked before the table is listed, so a stopped operation takes up no new table.
  ThrowIfStopped();
  {
    std::lock_guard lock(mutex_);
    atWork_.push_back(table);
  }
  Report();
}

void TProgressCounter::FinishTable(const std::string& table) {
  {
    std::lock_guard lock(mutex_);
    // Searches from the back, so of two entries of the same name the latest goes. A name not found
    // removes nothing, yet the table is still counted as done.
    if (const auto found = std::find(atWork_.rbegin(), atWork_.rend(), table); found != atWork_.rend())
      atWork_.erase(std::next(found).base());
  }
  tablesDone_.fetch_add(1, std::memory_order_relaxed);
  Report();
  // Checked after the report, so the finished table shows before the stop is raised.
  ThrowIfStopped();
}

void TProgressCounter::AddRows(std::uint64_t rows) {
  rowsDone_.fetch_add(rows, std::memory_order_relaxed);
  // nextReport_ starts at 0, so the first rows counted always report.
  const TClock::rep now = TClock::now().time_since_epoch().count();
  // A report made at time t moves the due time to t + 100 ms. A thread whose exchange fails has
  // seen another thread move it first.
  TClock::rep due = nextReport_.load(std::memory_order_relaxed);
  // One thread of those that find a report due makes it.
  if (now >= due && nextReport_.compare_exchange_strong(
                        due, now + std::chrono::duration_cast<TClock::duration>(kReportInterval).count()))
    Report();
  ThrowIfStopped();
}

void TProgressCounter::Report() {
  // Under the lock, atWork_ is read whole, and reports from several threads reach the face one at
  // a time.
  std::lock_guard lock(mutex_);
  TProgress progress;
  progress.operation = operation_;
  progress.database = database_;
  if (!atWork_.empty()) progress.table = atWork_.back();
  progress.tablesDone = tablesDone_.load(std::memory_order_relaxed);
  progress.tablesTotal = tablesTotal_.load(std::memory_order_relaxed);
  progress.rowsDone = rowsDone_.load(std::memory_order_relaxed);
  progress.rowsEstimate = rowsEstimate_.load(std::memory_order_relaxed);
  ui_.ShowProgress(progress);
}

void TProgressCounter::ThrowIfStopped() {
  if (ui_.StopRequested()) throw TOperationStopped();
}

void TRowTally::Flush() {
  const std::uint64_t rows = pending_;
  // Zeroed before AddRows, which may raise TOperationStopped, so a later Flush never counts these
  // rows twice.
  pending_ = 0;
  if (counter_) counter_->AddRows(rows);
}

}  // namespace sorvane
