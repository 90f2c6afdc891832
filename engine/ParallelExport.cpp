// A backup's rows read on several connections at once, every one of them from the same moment.
#include "engine/ParallelExport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "engine/ConnectionPool.h"
#include "engine/ProgramDataFiles.h"
#include "engine/SqlNames.h"

namespace sorvane {

namespace {

struct TTableFacts {
  bool fromSnapshot = false;  // InnoDB keeps the versions a snapshot reads
  std::uint64_t rowsEstimate = 0;
};

std::map<std::string, TTableFacts> FactsOfTables(TDbTransact& main) {
  std::map<std::string, TTableFacts> facts;
  const TDbResult rows = main.ExecExact(
      "SELECT TABLE_NAME, ENGINE, IFNULL(TABLE_ROWS, 0) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()");
  for (const auto& row : rows.rows) {
    if (row.size() < 3) continue;
    facts[row[0]] = {row[1] == "InnoDB", std::strtoull(row[2].c_str(), nullptr, 10)};
  }
  return facts;
}

// Counts down what has to happen before the locks may go: each snapshot taken, each table read
// that keeps no versions.
class TCountdown {
 public:
  explicit TCountdown(std::size_t count) : count_(count) {}
  void CountDown() {
    std::lock_guard guard(lock_);
    if (count_ > 0) --count_;
    zero_.notify_all();
  }
  // Waits until the count is down or the work failed.
  void Wait(const TTaskQueue& queue) {
    std::unique_lock guard(lock_);
    while (count_ > 0 && !queue.Failed()) zero_.wait_for(guard, std::chrono::milliseconds(20));
  }

 private:
  std::mutex lock_;
  std::condition_variable zero_;
  std::size_t count_;
};

}  // namespace

void WriteRowsOnConnections(TDbTransact& main, unsigned connections, const std::vector<std::string>& setup,
                            const std::vector<TTableContents>& tables, const TBackupPlace& place,
                            TProgressCounter& progress, const std::string& db, const std::function<void()>& unlock) {
  const auto facts = FactsOfTables(main);
  const auto factsOf = [&](const TTableContents& table) {
    const auto found = facts.find(table.name);
    return found == facts.end() ? TTableFacts() : found->second;
  };
  // The tables read under the locks first, then the snapshots' ones; the larger first in each.
  std::vector<const TTableContents*> order;
  for (const auto& table : tables)
    if (table.kind == TTableKind::Table) order.push_back(&table);
  std::stable_sort(order.begin(), order.end(), [&](const auto* a, const auto* b) {
    const TTableFacts fa = factsOf(*a), fb = factsOf(*b);
    if (fa.fromSnapshot != fb.fromSnapshot) return !fa.fromSnapshot;
    return fa.rowsEstimate > fb.rowsEstimate;
  });
  const std::size_t underLocks = static_cast<std::size_t>(
      std::count_if(order.begin(), order.end(), [&](const auto* table) { return !factsOf(*table).fromSnapshot; }));
  const unsigned crewSize = static_cast<unsigned>(std::min<std::size_t>(connections, order.size()));
  if (crewSize == 0) return unlock();

  std::vector<std::string> crewSetup = setup;
  crewSetup.push_back("USE " + QuoteName(db));
  if (place.dataFilesBy == TDataFilesBy::Program) crewSetup.push_back(kResultsAsStored);
  crewSetup.push_back("START TRANSACTION WITH CONSISTENT SNAPSHOT");

  TTaskQueue queue(order.size(), [&progress] { progress.ThrowIfStopped(); });
  TCountdown beforeUnlock(crewSize + underLocks);
  TConnectionCrew crew(main, crewSize);
  crew.Start(crewSetup, queue, [&](TDbTransact& transact) {
    beforeUnlock.CountDown();
    queue.Work([&](std::size_t task) {
      WriteRowsOfTable(transact, *order[task], place, &progress);
      if (task < underLocks) beforeUnlock.CountDown();
    });
    transact.ExecExact("COMMIT");
  });
  beforeUnlock.Wait(queue);
  if (!queue.Failed()) unlock();
  crew.Join();
  queue.RaiseFailure();
}

}  // namespace sorvane
