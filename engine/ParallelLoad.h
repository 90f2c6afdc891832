// A restore's tables made and loaded on several connections at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/DatabaseContents.h"
#include "engine/ProgressCounter.h"
#include "engine/TableRows.h"
#include "sql/DbTransact.h"

namespace sorvane {

// How many connections take part and how each further one is made ready.
struct TLoadCrew {
  unsigned connections = 1;
  // What a further connection is sent before its first load, to stand where the main session
  // stands: its settings, the database in use, the checks off.
  std::vector<std::string> setup;
  // Watches the data files a further connection sends (counts their rows); empty: none.
  TLocalFileWatcher watcher;
};

// What is done with each table: it is made and its rows loaded, each statement through run.
using TTableWork = std::function<void(const TRunExact& run, const TTableContents& table)>;

// Does the work of every table on the crew's connections at once: the main session's (already in
// the database, its checks off) on this thread, and as many more as there are tables to share, up
// to the crew's number. The largest data files go first, so that the last one to end is a small
// one. A table's session settings (the SET statements of its file) go to a connection only where
// they differ from those of the connection's previous table. A failure on one connection ends the
// others' work after their table at work and is raised; so is a stop asked for through progress
// (TOperationStopped), where given, checked before each table.
void LoadTablesOnConnections(TDbTransact& main, const TLoadCrew& crew, const std::vector<const TTableContents*>& tables,
                             const TBackupPlace& place, TProgressCounter* progress, const TTableWork& work);

}  // namespace sorvane
