// A file dialog of the window: its settings, and the file chosen last, proposed at the next use.
#pragma once

#include <string>
#include <utility>

#include "app/Dialogs.h"

namespace sorvane {

// The name with "." and the extension added when its last part has no extension of its own.
std::string WithDefaultExtension(const std::string& fileName, const std::string& defaultExt);

class TFileDialog {
 public:
  explicit TFileDialog(TFileDialogSettings settings) : settings_(std::move(settings)) {}

  void SetTitle(const std::string& title) { settings_.title = title; }
  const TFileDialogSettings& Settings() const { return settings_; }
  const std::string& FileName() const { return settings_.fileName; }

  // Shows the dialog; true with FileName set when the person chose a file.
  bool Execute(IDialogs& dialogs);

 private:
  TFileDialogSettings settings_;
};

}  // namespace sorvane
