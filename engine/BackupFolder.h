// What a backup folder holds: the files by which a restore finds the tables.
#pragma once

#include <string>
#include <vector>

namespace sorvane {

// The bare names of the table files of a backup folder, in the order the file system lists them:
// the definition files that BACKUP TABLE writes ("*.frm"), or, in a folder without any, the
// definition files of the export layout ("*.sql"), less the database's own file.
std::vector<std::string> TableFilesIn(const std::string& folder);

// The same choice among the given file names (a backup's manifest), in their order.
std::vector<std::string> TableFilesAmong(const std::vector<std::string>& names);

// The table a table file stands for: ten characters go from the first dot on, so orders.frm and
// orders.sql give orders. In the export layout this is the name's file stem.
std::string TableNameOfFile(std::string fileName);

}  // namespace sorvane
