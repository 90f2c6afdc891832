// The window's side of Backup, Restore, Repair and Optimize over the checked databases.
#include <algorithm>
#include <cctype>

#include "app/MachineIdentity.h"
#include "app/MainForm.h"
#include "app/QtText.h"
#include "engine/WorkFolder.h"
#include "support/FileUtils.h"

namespace sorvane {

namespace {


const char kSharedFolderQuestion[] =
    "The remote SQL server need to access a shared folder. \r\n"
    "Please make sure you have the folder shared by the remote computer. Do you want to continue?";

bool IsLocalHost(const std::string& host) {
  const std::string localhost = "localhost";
  return std::equal(host.begin(), host.end(), localhost.begin(), localhost.end(),
                    [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// A folder of this computer that the remote server can reach under the same path.
std::string ProposedSharedFolder() {
#ifdef _WIN32
  return "\\\\" + LocalComputerName() + "\\temp";
#else
  return SystemTempFolder();
#endif
}

// Without blanks and control characters at either end.
std::string TrimmedName(const std::string& text) {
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
  if (!FSingleBkFile) {
    for (const std::string& db : CheckedDatabases()) BkDataMod.BackupDB(db, FromQt(DirectoryEd->text()), true);
    return;
  }
  std::string workFolder;
  if (!ChooseTempFolder(workFolder)) return;
  for (const std::string& db : CheckedDatabases()) {
    SaveDialog1.SetTitle("Save " + db);
    if (!SaveDialog1.Execute(dialogs_)) continue;
    // The save dialog asked before replacing a file; the new archive takes its place only once complete.
    BkDataMod.BackupDbToFile(db, SaveDialog1.FileName(), workFolder);
  }
}

void TCorvelFm::RestoreSelected() {
  const std::vector<std::string> checked = CheckedDatabases();
  std::string target;
  if (!checked.empty()) {
    target = checked.front();
  } else {
    std::string answer;
    if (dialogs_.InputQuery("Input database name", "", answer)) target = TrimmedName(answer);
  }
  if (target.empty()) return;

  if (FSingleBkFile) {
    if (!OpenDialog1.Execute(dialogs_)) return;
    std::string workFolder;
    if (!ChooseTempFolder(workFolder)) return;
    BkDataMod.RestoreDbFromFile(target, OpenDialog1.FileName(), workFolder);
    return;
  }
  const std::string folder = FromQt(DirectoryEd->text());
  if (!folder.empty()) FileListBox1.SetDirectory(folder);
  BkDataMod.RestoreDB(target, folder, FileListBox1.Items());
}

void TCorvelFm::RepairChecked() {
  for (const std::string& db : CheckedDatabases()) BkDataMod.RepairDB(db);
}

void TCorvelFm::OptimizeChecked() {
  for (const std::string& db : CheckedDatabases()) BkDataMod.OptimizeDB(db);
}

bool TCorvelFm::ChooseTempFolder(std::string& folder) {
  // Where the program carries the rows, the working folder is only ever this computer's.
  if (IsLocalHost(BkDataMod.GetHost()) || !BkDataMod.NeedsSharedFolder()) {
    folder = SystemTempFolder() + kPathSeparator + kWorkFolderName;
    return true;
  }
  if (!dialogs_.Confirm(kSharedFolderQuestion)) return false;
  std::string shared = dialogs_.InputBox("Shared folder", "", ProposedSharedFolder());
  // An emptied box names no folder the server could write to: the person declined.
  if (TrimmedName(shared).empty()) return false;
  if (shared.back() != kPathSeparator) shared += kPathSeparator;
  folder = shared + kWorkFolderName;
  return true;
}

}  // namespace sorvane
