// A restore's tables made and loaded on several connections at once.
#include "engine/ParallelLoad.h"

#include <algorithm>
#include <filesystem>

#include "engine/ConnectionPool.h"
#include "support/PlatformFiles.h"

namespace sorvane {

namespace {

// A data file whose size cannot be read counts as zero bytes, so it sorts among the last tables
// instead of stopping the ordering.
std::uintmax_t DataFileSize(const TTableContents& table, const TBackupPlace& place) {
  std::error_code ignored;
  const std::uintmax_t size = std::filesystem::file_size(platform::NativePath(place.folder + DataFileName(table)), ignored);
  return ignored ? 0 : size;
}

// One connection's share of the tables. Every table's file sets the session the same way, so a
// table's settings are sent only where they differ from those its connection's previous table set.
class TLoadingConnection {
 public:
  TLoadingConnection(TDbTransact& transact, const TTableWork& work)
      : run_([&transact](const std::string& statement) { return transact.ExecExact(statement); }), work_(work) {}

  void MakeAndLoad(const TTableContents& table) {
    // The first table on a connection always sends its settings, since none are in force yet.
    // After that, only a change sends them. For example, tables A and B with the same SET lines
    // and then C with others: A sends its settings, B goes without them, and C sends its own and
    // makes them the ones in force.
    if (settingsInForce_.empty() || table.definition.context != settingsInForce_) {
      work_(run_, table);
      settingsInForce_ = table.definition.context;
      return;
    }
    // A copy, so that the caller's table keeps its settings for any other connection that takes it
    // up.
    TTableContents withoutSettings = table;
    withoutSettings.definition.context.clear();
    work_(run_, withoutSettings);
  }

 private:
  const TRunExact run_;
  // Held by reference: the caller's work outlives every connection made in
  // LoadTablesOnConnections.
  const TTableWork& work_;
  std::vector<std::string> settingsInForce_;
};

}  // namespace

void LoadTablesOnConnections(TDbTransact& main, const TLoadCrew& crew, const std::vector<const TTableContents*>& tables,
                             const TBackupPlace& place, TProgressCounter* progress, const TTableWork& work) {
  if (tables.empty()) return;
  std::vector<std::pair<std::uintmax_t, const TTableContents*>> bySize;
  for (const auto* table : tables) bySize.emplace_back(DataFileSize(*table, place), table);
  // Stable, so tables of equal size keep the caller's order.
  std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  TTaskQueue queue(bySize.size(), [progress] {
    if (progress) progress->ThrowIfStopped();
  });
  // Main is one of the crew, so only the rest are further connections. For example, 4 connections
  // and 2 tables give 1 further connection.
  const unsigned further = static_cast<unsigned>(std::min<std::size_t>(crew.connections, tables.size())) - 1;
  TConnectionCrew others(main, further);
  if (further > 0)
    others.Start(crew.setup, queue, [&](TDbTransact& transact) {
      // Set before the first load, so the rows of every file this connection sends are watched.
      transact.LocalFileWatcher = crew.watcher;
      TLoadingConnection connection(transact, work);
      queue.Work([&](std::size_t task) { connection.MakeAndLoad(*bySize[task].second); });
    });
  // Main takes tasks from the same queue on this thread, next to the others.
  TLoadingConnection connection(main, work);
  queue.Work([&](std::size_t task) { connection.MakeAndLoad(*bySize[task].second); });
  // Waits for every further connection before raising the first failure, so none is still working
  // when this returns.
  others.Join();
  queue.RaiseFailure();
}

}  // namespace sorvane
