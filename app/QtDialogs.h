// The dialog seam with real Qt boxes and dialogs, each modal over the active window.
#pragma once

#include "app/Dialogs.h"

namespace sorvane {

class TQtDialogs : public IDialogs {
 public:
  void ShowMessage(const std::string& text) override;
  void ShowApplicationError(const std::string& text) override;
  void ShowBox(TBoxKind kind, const std::string& text) override;
  bool Confirm(const std::string& text) override;
  std::string InputBox(const std::string& title, const std::string& prompt, const std::string& proposal) override;
  bool InputQuery(const std::string& title, const std::string& prompt, std::string& value) override;
  std::optional<std::string> ChooseFile(const TFileDialogSettings& dialog) override;
  std::optional<std::string> ChooseFolder(const std::string& start) override;
  bool ShellOpen(const std::string& target) override;
};

}  // namespace sorvane
