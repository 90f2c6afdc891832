// How far an operation has got, counted by every thread that works on it and shown through the
// engine's face; and the way a stop asked for by the person ends the work.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineUi.h"

namespace sorvane {

// Raised where the work notices that the person asked it to stop; the operation's flow catches it
// to clean up and say what was kept.
class TOperationStopped : public std::runtime_error {
 public:
  TOperationStopped() : std::runtime_error("The operation was stopped") {}
};

// The counts of one operation on one database. Every member may be called at once from several
// threads. Reports reach the face at once for a table begun or finished, and at most every
// kReportInterval while rows are counted, so that counting costs nothing worth measuring.
class TProgressCounter {
 public:
  static constexpr std::chrono::milliseconds kReportInterval{100};

  TProgressCounter(IEngineUi& ui, std::string operation, std::string database);
  TProgressCounter(const TProgressCounter&) = delete;
  TProgressCounter& operator=(const TProgressCounter&) = delete;

  // More work known: tables and the rows they are estimated to hold.
  void AddToTotals(std::size_t tables, std::uint64_t rowsEstimate);
  // A table taken up, then done; both raise TOperationStopped once a stop was asked for.
  void StartTable(const std::string& table);
  void FinishTable(const std::string& table);
  // Rows carried; raises TOperationStopped once a stop was asked for.
  void AddRows(std::uint64_t rows);
  // Shows the counts as they are now.
  void Report();
  // Raises TOperationStopped when the person asked the work to stop.
  void ThrowIfStopped();

  std::uint64_t RowsDone() const { return rowsDone_.load(std::memory_order_relaxed); }

 private:
  using TClock = std::chrono::steady_clock;

  IEngineUi& ui_;
  const std::string operation_;
  const std::string database_;
  std::atomic<std::size_t> tablesDone_{0};
  std::atomic<std::size_t> tablesTotal_{0};
  std::atomic<std::uint64_t> rowsDone_{0};
  std::atomic<std::uint64_t> rowsEstimate_{0};
  std::atomic<TClock::rep> nextReport_{0};
  std::mutex mutex_;                 // over the tables at work and each report
  std::vector<std::string> atWork_;  // the tables taken up and not yet done, latest last
};

// Counts the rows of one table on one thread and hands them on in batches: the shared counter is
// touched once every kBatch rows. Flush hands on the rest once the table is read.
class TRowTally {
 public:
  static constexpr std::uint64_t kBatch = 1024;

  // Counts nothing without a counter.
  explicit TRowTally(TProgressCounter* counter) : counter_(counter) {}
  TRowTally(const TRowTally&) = delete;
  TRowTally& operator=(const TRowTally&) = delete;

  void AddRow() {
    if (++pending_ == kBatch) Flush();
  }
  // Hands on the rows counted so far; raises TOperationStopped as the counter does.
  void Flush();

 private:
  TProgressCounter* counter_;
  std::uint64_t pending_ = 0;
};

}  // namespace sorvane
