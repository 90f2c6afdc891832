// A backup's rows read on several connections at once, every one of them from the same moment.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/DatabaseContents.h"
#include "engine/ProgressCounter.h"
#include "engine/TableRows.h"
#include "sql/DbTransact.h"

namespace sorvane {

// A table whose rows are estimated at this many or more per connection is read in pieces, one
// range of its key on each connection. Measured on two cores with two connections (one big table
// among small ones): in pieces a table of 200,000 rows took 1.5 times as long as whole (finding
// the cuts and joining the pieces cost more than they win), 1,000,000 rows 0.95, 2,000,000 rows
// 0.87. One connection's reading already keeps about 1.3 cores busy (the server sending, the
// program writing), so more cores gain more.
inline constexpr std::uint64_t kDefaultRowsPerPiece = 500000;

// How the rows are shared out: on how many connections, and from what size a table is cut.
struct TRowsSharing {
  unsigned connections = 1;
  std::uint64_t rowsPerPiece = kDefaultRowsPerPiece;
};

// main's session holds the tables of its database locked against writes (LOCK TABLES … READ)
// and has listed what the database holds. Writes the data file of every base table on further
// connections, as many as sharing.connections and no more than there are such tables, each given
// `setup` (the session's settings and database) first and then a consistent snapshot, taken
// while the locks hold; meanwhile main runs readUnderLocks (the definitions), still under the
// locks. InnoDB tables are read from the snapshots; every other table (MyISAM, Aria, …) keeps no
// versions and is read while the locks hold. unlock is called on this thread
// once every snapshot is taken and every such table read, so that writes go on while the InnoDB
// tables are read. Where the program carries the rows, a big table with a key that orders its rows
// is read in ranges of that key on several connections at once, each range into a piece of its
// data file, and the pieces joined in key order into the one file. Counts the tables and rows in
// progress. A failure on one connection ends the
// others' work after their table at work and is raised; so is a stop asked for (TOperationStopped).
void WriteRowsOnConnections(TDbTransact& main, const TRowsSharing& sharing, const std::vector<std::string>& setup,
                            const std::vector<TTableContents>& tables, const TBackupPlace& place,
                            TProgressCounter& progress, const std::string& db,
                            const std::function<void()>& readUnderLocks, const std::function<void()>& unlock);

}  // namespace sorvane
