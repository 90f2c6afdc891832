// A backup's rows read on several connections at once, every one of them from the same moment.
#include "engine/ParallelExport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "engine/ConnectionPool.h"
#include "engine/KeyRanges.h"
#include "engine/PiecedDataFile.h"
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

// One connection's task: a table's data file whole, or one piece of it.
struct TRowsTask {
  const TTableContents* table = nullptr;
  std::shared_ptr<TPiecedDataFile> file;  // none for a table read whole
  std::size_t piece = 0;
  std::string condition;  // the piece's range of the key
};

std::vector<TRowsTask> WholeTable(const TTableContents& table) { return {{&table, nullptr, 0, ""}}; }

// The tasks of a table: pieces where the program carries the rows of a table big enough and with
// a key that orders its rows; else the table whole. The cuts are read on main, under the locks.
std::vector<TRowsTask> TasksOfTable(TDbTransact& main, const TTableContents& table, std::uint64_t rowsEstimate,
                                    const TRowsSharing& sharing, const TBackupPlace& place) {
  const auto pieces = static_cast<unsigned>(
      std::min<std::uint64_t>(sharing.connections, rowsEstimate / std::max<std::uint64_t>(sharing.rowsPerPiece, 1)));
  if (pieces < 2 || place.dataFilesBy != TDataFilesBy::Program) return WholeTable(table);
  const TRunExact run = [&main](const std::string& statement) { return main.ExecExact(statement); };
  const auto key = CuttableKey(run, table.name);
  if (!key) return WholeTable(table);
  const auto conditions = KeyRangeConditions(run, table.name, *key, rowsEstimate, pieces);
  if (conditions.size() < 2) return WholeTable(table);
  const auto file = std::make_shared<TPiecedDataFile>(place.folder + DataFileName(table), conditions.size());
  std::vector<TRowsTask> tasks;
  for (std::size_t piece = 0; piece < conditions.size(); ++piece) tasks.push_back({&table, file, piece, conditions[piece]});
  return tasks;
}

void RunRowsTask(TDbTransact& transact, const TRowsTask& task, const TBackupPlace& place, TProgressCounter& progress) {
  if (!task.file) return WriteRowsOfTable(transact, *task.table, place, &progress);
  // The table counts once, from its first piece taken up to its last one written and joined.
  if (task.file->FirstStarted()) progress.StartTable(task.table->name);
  WriteRowsOfRange(transact, *task.table, task.condition, task.file->PiecePath(task.piece), &progress);
  if (!task.file->LastWritten()) return;
  task.file->Join();
  progress.FinishTable(task.table->name);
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

void WriteRowsOnConnections(TDbTransact& main, const TRowsSharing& sharing, const std::vector<std::string>& setup,
                            const std::vector<TTableContents>& tables, const TBackupPlace& place,
                            TProgressCounter& progress, const std::string& db,
                            const std::function<void()>& readUnderLocks, const std::function<void()>& unlock) {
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
  std::vector<TRowsTask> tasks;
  std::size_t underLocks = 0;
  for (const auto* table : order) {
    const TTableFacts tableFacts = factsOf(*table);
    auto ofTable = TasksOfTable(main, *table, tableFacts.rowsEstimate, sharing, place);
    if (!tableFacts.fromSnapshot) underLocks += ofTable.size();
    std::move(ofTable.begin(), ofTable.end(), std::back_inserter(tasks));
  }
  const unsigned crewSize = static_cast<unsigned>(std::min<std::size_t>(sharing.connections, tasks.size()));
  if (crewSize == 0) {
    readUnderLocks();
    return unlock();
  }

  std::vector<std::string> crewSetup = setup;
  crewSetup.push_back("USE " + QuoteName(db));
  if (place.dataFilesBy == TDataFilesBy::Program) crewSetup.push_back(kResultsAsStored);
  crewSetup.push_back("START TRANSACTION WITH CONSISTENT SNAPSHOT");

  TTaskQueue queue(tasks.size(), [&progress] { progress.ThrowIfStopped(); });
  TCountdown beforeUnlock(crewSize + underLocks);
  TConnectionCrew crew(main, crewSize);
  crew.Start(crewSetup, queue, [&](TDbTransact& transact) {
    beforeUnlock.CountDown();
    queue.Work([&](std::size_t task) {
      RunRowsTask(transact, tasks[task], place, progress);
      if (task < underLocks) beforeUnlock.CountDown();
    });
    transact.ExecExact("COMMIT");
  });
  queue.Guarded(readUnderLocks);
  beforeUnlock.Wait(queue);
  if (!queue.Failed()) unlock();
  crew.Join();
  queue.RaiseFailure();
}

}  // namespace sorvane
