// A file dialog of the window that remembers the file chosen last.
#include "app/FileDialog.h"

#include "support/FileUtils.h"

namespace sorvane {

std::string WithDefaultExtension(const std::string& fileName, const std::string& defaultExt) {
  // An empty name or an empty default extension leaves the name as it is.
  if (defaultExt.empty() || fileName.empty()) return fileName;
  // Only the part after the last "/" or platform separator counts, so "dir.v2/backup" with "zip"
  // becomes "dir.v2/backup.zip".
  const auto lastPartStart = fileName.find_last_of(std::string("/") + kPathSeparator);
  const std::string lastPart = lastPartStart == std::string::npos ? fileName : fileName.substr(lastPartStart + 1);
  if (lastPart.find('.') != std::string::npos) return fileName;
  return fileName + "." + defaultExt;
}

bool TFileDialog::Execute(IDialogs& dialogs) {
  const auto chosen = dialogs.ChooseFile(settings_);
  if (!chosen) return false;
  // The stored name is proposed at the next Execute; a cancel keeps the one chosen before.
  settings_.fileName = WithDefaultExtension(*chosen, settings_.defaultExt);
  return true;
}

}  // namespace sorvane
