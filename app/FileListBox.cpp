// An invisible list of a backup folder's table files.
#include "app/FileListBox.h"

#include <algorithm>
#include <cctype>

#include "engine/BackupFolder.h"
#include "support/FileUtils.h"

namespace sorvane {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  // Characters go to tolower as unsigned char, since a negative value other than EOF is undefined
  // for it.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}

void TFileListBox::SetDirectory(const std::string& folder) {
  // Checked before listing, so a missing folder leaves Directory and Items as they were.
  if (!FolderExists(folder)) throw Failure("EInOutError", "The folder " + folder + " does not exist");
  std::vector<std::string> names = TableFilesIn(folder);
  // Names equal but for case, such as "A.frm" and "a.frm", keep the order TableFilesIn gave them.
  std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
  // Both members change together, only once listing and sorting have succeeded.
  directory_ = folder;
  items_ = std::move(names);
}

}  // namespace sorvane
