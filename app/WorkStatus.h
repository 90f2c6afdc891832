// The texts of the window's one-line status and of its progress line.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/EngineUi.h"
#include "engine/ProgressText.h"
#include "engine/TableOutcome.h"

namespace sorvane {

// Seconds with one decimal: "12.3".
std::string SecondsText(std::chrono::duration<double> elapsed);

// "Connected to HOST (server 10.11.19)", the version as the client library reports it (101119).
std::string ConnectedStatus(const std::string& host, unsigned long serverVersion);
// "Connection refused: " and the server's reason.
std::string RefusedStatus(const std::string& reason);

// Where a backup of the database made today goes: its dated sub-folder of the folder, or in
// single-file mode its dated archive there (as the unattended run names it).
std::string DatedBackupTarget(const std::string& folder, const std::string& db, bool archive);

// What became of one database's backup, restore or script run.
struct TWorkOutcome {
  enum class TEnd { Done, Failed, Stopped, Skipped };
  TEnd end = TEnd::Done;
  std::string db;     // the database, or the script file of a script run
  std::string where;  // the folder or archive written or read
  std::chrono::duration<double> elapsed{};
};

// "shop backed up to FOLDER in 12.3 s", "shop: backup failed", "shop: backup stopped"; several
// databases joined by "; ". The operation is "backup", "restore" or "script".
std::string WorkStatus(const std::string& operation, const std::vector<TWorkOutcome>& outcomes);

// What the server said of each database's tables in a repair or optimize.
struct TDatabaseReports {
  std::string db;
  std::vector<TTableReport> tables;
};

// "Repair: 3 tables; items: The storage engine for the table doesn't support repair": the
// number of tables, then each remark once with the tables it was made of; a table keeps its
// database's name only when several databases were maintained. "Repair stopped" after a stop.
std::string MaintenanceStatus(const std::string& operation, const std::vector<TDatabaseReports>& databases,
                              bool stopped);

// The line under the progress bar: "items, 3 of 10 tables, about 12 s left"; the time left is
// left out until enough is done to tell.
std::string ProgressLine(const TProgress& progress, std::chrono::duration<double> elapsed);

}  // namespace sorvane
