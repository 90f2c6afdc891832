// A restore's tables made and loaded on several connections at once.
#include "engine/ParallelLoad.h"

#include <algorithm>
#include <filesystem>

#include "engine/ConnectionPool.h"
#include "support/PlatformFiles.h"

namespace sorvane {

namespace {

std::uintmax_t DataFileSize(const TTableContents& table, const TBackupPlace& place) {
  std::error_code ignored;
  const std::uintmax_t size = std::filesystem::file_size(platform::NativePath(place.folder + DataFileName(table)), ignored);
  return ignored ? 0 : size;
}

}  // namespace

void LoadTablesOnConnections(TDbTransact& main, const TLoadCrew& crew, const std::vector<const TTableContents*>& tables,
                             const TBackupPlace& place, TProgressCounter* progress, const TTableWork& work) {
  if (tables.empty()) return;
  std::vector<std::pair<std::uintmax_t, const TTableContents*>> bySize;
  for (const auto* table : tables) bySize.emplace_back(DataFileSize(*table, place), table);
  std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  TTaskQueue queue(bySize.size(), [progress] {
    if (progress) progress->ThrowIfStopped();
  });
  const auto makeAndLoad = [&](TDbTransact& transact, std::size_t task) {
    work([&transact](const std::string& statement) { return transact.ExecExact(statement); }, *bySize[task].second);
  };
  const unsigned further = static_cast<unsigned>(std::min<std::size_t>(crew.connections, tables.size())) - 1;
  TConnectionCrew others(main, further);
  if (further > 0)
    others.Start(crew.setup, queue, [&](TDbTransact& transact) {
      transact.LocalFileWatcher = crew.watcher;
      queue.Work([&](std::size_t task) { makeAndLoad(transact, task); });
    });
  queue.Work([&](std::size_t task) { makeAndLoad(main, task); });
  others.Join();
  queue.RaiseFailure();
}

}  // namespace sorvane
