// The status and progress texts.
#include "app/WorkStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/BackupFileNames.h"
#include "engine/LocalDate.h"
#include "support/FileUtils.h"

namespace sorvane {

namespace {

// Empty parts before the first non-empty one add no separator, and an empty list gives an empty
// string.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (const auto& part : parts) {
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

// Any operation other than "backup" or "restore", such as "script", falls through to the "run in"
// wording.
std::string DoneText(const std::string& operation, const TWorkOutcome& outcome) {
  if (operation == "backup")
    return outcome.db + " backed up to " + outcome.where + " in " + SecondsText(outcome.elapsed) + " s";
  if (operation == "restore") return outcome.db + " restored from " + outcome.where;
  return outcome.db + " run in " + SecondsText(outcome.elapsed) + " s";
}

// The table's name as the status shows it: without its database's when only one was maintained.
std::string ShownTable(const std::string& db, const std::string& table, bool severalDatabases) {
  // With db "shop", the table "shop.items" shows as "items" when only one database was maintained,
  // and stays whole otherwise or when it lacks the prefix.
  const std::string prefix = db + ".";
  if (!severalDatabases && table.starts_with(prefix)) return table.substr(prefix.size());
  return table;
}

}  // namespace

std::string SecondsText(std::chrono::duration<double> elapsed) {
  char text[32];
  // snprintf rounds to one decimal, so 12.34 s gives "12.3".
  std::snprintf(text, sizeof text, "%.1f", elapsed.count());
  return text;
}

std::string ConnectedStatus(const std::string& host, unsigned long serverVersion) {
  // The version packs major, minor and patch two decimal digits apart: 101119 / 10000 = 10, 101119
  // / 100 % 100 = 11, 101119 % 100 = 19, giving "10.11.19".
  const std::string version = std::to_string(serverVersion / 10000) + "." +
                              std::to_string(serverVersion / 100 % 100) + "." + std::to_string(serverVersion % 100);
  return "Connected to " + host + " (server " + version + ")";
}

std::string RefusedStatus(const std::string& reason) { return "Connection refused: " + reason; }

std::string DatedBackupTarget(const std::string& folder, const std::string& db, bool archive) {
  // Any trailing separator is removed before exactly one is added, so "backups" and "backups/"
  // give the same parent.
  const std::string parent = RemoveTrailingSeparator(folder) + kPathSeparator;
  // The archive takes the database's name as it is, while the folder takes its encoded file stem.
  return archive ? parent + db + TodayYymmdd() + ".zip" : parent + FileStemOfName(db) + TodayYymmdd();
}

std::string WorkStatus(const std::string& operation, const std::vector<TWorkOutcome>& outcomes) {
  std::vector<std::string> parts;
  for (const auto& outcome : outcomes) {
    // Skipped outcomes add nothing, so a list of only skipped outcomes gives an empty status.
    switch (outcome.end) {
      case TWorkOutcome::TEnd::Done:
        parts.push_back(DoneText(operation, outcome));
        break;
      case TWorkOutcome::TEnd::Failed:
        parts.push_back(outcome.db + ": " + operation + " failed");
        break;
      case TWorkOutcome::TEnd::Stopped:
        parts.push_back(outcome.db + ": " + operation + " stopped");
        break;
      case TWorkOutcome::TEnd::Skipped:
        break;
    }
  }
  return Joined(parts, "; ");
}

std::string MaintenanceStatus(const std::string& operation, const std::vector<TDatabaseReports>& databases,
                              bool stopped) {
  // After a stop, no counts or remarks are given, whatever the reports hold.
  if (stopped) return operation + " stopped";
  const bool several = databases.size() > 1;
  std::size_t tables = 0;
  // Each remark once, with the tables it was made of, in the order the server made them.
  std::vector<std::pair<std::string, std::vector<std::string>>> remarks;
  for (const auto& database : databases) {
    tables += database.tables.size();
    for (const auto& table : database.tables) {
      for (const auto& remark : table.remarks) {
        // The search is linear over the remarks seen so far, which keeps their first-seen order.
        auto same = std::find_if(remarks.begin(), remarks.end(), [&remark](const auto& r) { return r.first == remark; });
        if (same == remarks.end()) same = remarks.insert(remarks.end(), {remark, {}});
        const std::string shown = ShownTable(database.db, table.table, several);
        // A table named twice under the same remark is listed once.
        if (std::find(same->second.begin(), same->second.end(), shown) == same->second.end())
          same->second.push_back(shown);
      }
    }
  }
  // Counts every table of every database, including tables with no remarks.
  std::string text = operation + ": " + std::to_string(tables) + (tables == 1 ? " table" : " tables");
  for (const auto& [remark, named] : remarks) text += "; " + Joined(named, ", ") + ": " + remark;
  return text;
}

std::string ProgressLine(const TProgress& progress, std::chrono::duration<double> elapsed) {
  std::vector<std::string> parts;
  if (!progress.table.empty()) parts.push_back(progress.table);
  if (progress.tablesTotal > 0)
    parts.push_back(std::to_string(progress.tablesDone) + " of " + std::to_string(progress.tablesTotal) + " tables");
  const double share = ShareDone(progress);
  // SecondsLeft may give no estimate, and none is shown once the work is complete.
  if (const auto left = SecondsLeft(elapsed.count(), share); left && share < 1) {
    // Under a minute the seconds are rounded up; otherwise the minutes are rounded up, so 61 s
    // shows "about 2 min left".
    parts.push_back(*left < 60 ? "about " + std::to_string(static_cast<long>(std::ceil(*left))) + " s left"
                               : "about " + std::to_string(static_cast<long>(std::ceil(*left / 60))) + " min left");
  }
  return Joined(parts, ", ");
}

}  // namespace sorvane
