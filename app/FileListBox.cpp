// An invisible list of the matching files of one folder.
#include "app/FileListBox.h"

#include <algorithm>
#include <cctype>

#include "support/FileUtils.h"

namespace sorvane {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}

void TFileListBox::SetDirectory(const std::string& folder) {
  if (!FolderExists(folder)) throw Failure("EInOutError", "The folder " + folder + " does not exist");
  std::vector<std::string> names;
  ListMatchingFiles(RemoveTrailingSeparator(folder) + kPathSeparator + mask_, names);
  std::stable_sort(names.begin(), names.end(), LessIgnoringCase);
  directory_ = folder;
  items_ = std::move(names);
}

}  // namespace sorvane
