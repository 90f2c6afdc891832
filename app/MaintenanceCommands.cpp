// The window's side of Backup, Restore, Repair and Optimize over the checked databases.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "app/MainForm.h"
#include "app/QtText.h"
#include "engine/WorkFolder.h"
#include "support/FileUtils.h"
#include "support/SystemFolders.h"

namespace sorvane {

namespace {


// This question is asked before the person is asked for a folder the remote server can write to.
const char kSharedFolderQuestion[] =
    "The remote SQL server need to access a shared folder. \r\n"
    "Please make sure you have the folder shared by the remote computer. Do you want to continue?";

bool IsLocalHost(const std::string& host) {
  const std::string localhost = "localhost";
  return std::equal(host.begin(), host.end(), localhost.begin(), localhost.end(),
                    [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// Without blanks and control characters at either end.
std::string TrimmedName(const std::string& text) {
  // Every byte up to the space, 32, counts as blank; the cast to unsigned char keeps bytes above
  // 127. "  db1\t" becomes "db1"; text made only of blanks leaves first at the end and last at the
  // start, giving an empty string.
  const auto isKept = [](unsigned char c) { return c > ' '; };
  const auto first = std::find_if(text.begin(), text.end(), isKept);
  const auto last = std::find_if(text.rbegin(), text.rend(), isKept).base();
  return first < last ? std::string(first, last) : std::string();
}

}  // namespace

void TCorvelFm::A_BackupExecute() { BackupChecked(); }
void TCorvelFm::A_RestoreExecute() { RestoreSelected(); }
void TCorvelFm::A_RepairExecute() { RepairChecked(); }
void TCorvelFm::A_OptimizeTablesExecute() { OptimizeChecked(); }

void TCorvelFm::BackupChecked() {
  std::vector<TWorkOutcome> outcomes;
  // One database's backup, timed, with the folder or archive it writes.
  const auto backUp = [this, &outcomes](const std::string& db, const std::string& where, const auto& call) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = Work("Backup", db, call);
    outcomes.push_back({EndOf(done), db, where, std::chrono::steady_clock::now() - start});
    SetStatus(WorkStatus("backup", outcomes));
  };
  // With nothing checked, both loops below run zero times, so this status stays.
  if (CheckedDatabases().empty()) SetStatus("Backup: no database is checked");
  if (!FSingleBkFile) {
    for (const std::string& db : CheckedDatabases()) {
      // Folder mode does not check for a stop in its loop; once stop is asked, Work skips each
      // remaining call and answers false.
      const std::string folder = FromQt(DirectoryEd->text());
      backUp(db, DatedBackupTarget(folder, db, false), [this, db, folder] { return BkDataMod.BackupDB(db, folder, true); });
    }
    return;
  }
  std::string workFolder;
  // One working folder serves every archive and is chosen before any save dialog.
  if (!ChooseTempFolder(workFolder)) return;
  for (const std::string& db : CheckedDatabases()) {
    // Stopping ends the run before the next save dialog opens.
    if (gauge_.StopRequested()) break;
    SaveDialog1.SetTitle("Save " + db);
    // A declined dialog skips that database, and no outcome is recorded for it.
    if (!SaveDialog1.Execute(dialogs_)) continue;
    // The save dialog asked before replacing a file; the new archive takes its place only once complete.
    const std::string archive = SaveDialog1.FileName();
    backUp(db, archive, [this, db, archive, workFolder] { return BkDataMod.BackupDbToFile(db, archive, workFolder); });
  }
}

void TCorvelFm::RestoreSelected() {
  // Only the first checked database is restored; with none checked, the person types the name.
  const std::vector<std::string> checked = CheckedDatabases();
  std::string target;
  if (!checked.empty()) {
    target = checked.front();
  } else {
    std::string answer;
    if (dialogs_.InputQuery("Input database name", "", answer)) target = TrimmedName(answer);
  }
  // A cancelled box or a blank name restores nothing.
  if (target.empty()) return;

  const auto restore = [this, &target](const std::string& from, const std::function<bool()>& call) {
    const bool done = Work("Restore", target, call);
    // A restore's outcome carries no duration.
    SetStatus(WorkStatus("restore", {{EndOf(done), target, from, {}}}));
  };
  if (FSingleBkFile) {
    if (!OpenDialog1.Execute(dialogs_)) return;
    std::string workFolder;
    if (!ChooseTempFolder(workFolder)) return;
    const std::string archive = OpenDialog1.FileName();
    restore(archive, [this, &target, &archive, &workFolder] {
      return BkDataMod.RestoreDbFromFile(target, archive, workFolder);
    });
    return;
  }
  const std::string folder = FromQt(DirectoryEd->text());
  // An empty folder box keeps the file list's previous directory.
  if (!folder.empty()) FileListBox1.SetDirectory(folder);
  const std::vector<std::string> files = FileListBox1.Items();
  restore(folder, [this, &target, &folder, &files] { return BkDataMod.RestoreDB(target, folder, files); });
}

void TCorvelFm::RepairChecked() { MaintainChecked("Repair", &TBkDataMod::RepairDB); }

void TCorvelFm::OptimizeChecked() { MaintainChecked("Optimize", &TBkDataMod::OptimizeDB); }

// Stop is checked after each Work, so the database whose call was skipped gets no report. The
// final status then marks the run as stopped.
void TCorvelFm::MaintainChecked(const std::string& operation, void (TBkDataMod::*maintain)(const std::string&)) {
  std::vector<TDatabaseReports> reports;
  for (const std::string& db : CheckedDatabases()) {
    Work(operation, db, [this, maintain, &db] {
      (BkDataMod.*maintain)(db);
      return true;
    });
    if (gauge_.StopRequested()) break;
    reports.push_back({db, BkDataMod.LastTableReports()});
    SetStatus(MaintenanceStatus(operation, reports, false));
  }
  if (gauge_.StopRequested()) SetStatus(MaintenanceStatus(operation, reports, true));
  // A stopped run before any report keeps the stopped status rather than "no database is checked".
  if (reports.empty() && !gauge_.StopRequested()) SetStatus(operation + ": no database is checked");
}

// A local host, or a session that does not need a shared folder, uses the system temporary folder
// without asking.
bool TCorvelFm::ChooseTempFolder(std::string& folder) {
  // Where the program carries the rows, the working folder is only ever this computer's.
  if (IsLocalHost(BkDataMod.GetHost()) || !BkDataMod.NeedsSharedFolder()) {
    folder = SystemTempFolder() + kPathSeparator + kWorkFolderName;
    return true;
  }
  if (!dialogs_.Confirm(kSharedFolderQuestion)) return false;
  std::string shared = dialogs_.InputBox("Shared folder", "", platform::ProposedSharedFolder());
  // An emptied box names no folder the server could write to: the person declined.
  if (TrimmedName(shared).empty()) return false;
  // The trimmed name is not empty, so back() has a character. A single separator is added only
  // when the name does not already end in one.
  if (shared.back() != kPathSeparator) shared += kPathSeparator;
  folder = shared + kWorkFolderName;
  return true;
}

}  // namespace sorvane
