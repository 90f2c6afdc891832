// A backup's rows read on several connections at once, every one of them from the same moment.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/DatabaseContents.h"
#include "engine/ProgressCounter.h"
#include "engine/TableRows.h"
#include "sql/DbTransact.h"

namespace sorvane {

// main's session holds the tables of its database locked against writes (LOCK TABLES … READ)
// and has read what the database holds. Writes the data file of every base table on further
// connections, as many as `connections` and no more than there are such tables, each given
// `setup` (the session's settings and database) first and then a consistent snapshot, taken
// while the locks hold. InnoDB tables are read from the snapshots; every other table (MyISAM,
// Aria, …) keeps no versions and is read while the locks hold. unlock is called on this thread
// once every snapshot is taken and every such table read, so that writes go on while the InnoDB
// tables are read. Where the program carries the rows, a big table with a key that orders its rows
// is read in ranges of that key on several connections at once, each range into a piece of its
// data file, and the pieces joined in key order into the one file. Counts the tables and rows in
// progress. A failure on one connection ends the
// others' work after their table at work and is raised; so is a stop asked for (TOperationStopped).
void WriteRowsOnConnections(TDbTransact& main, unsigned connections, const std::vector<std::string>& setup,
                            const std::vector<TTableContents>& tables, const TBackupPlace& place,
                            TProgressCounter& progress, const std::string& db, const std::function<void()>& unlock);

}  // namespace sorvane
