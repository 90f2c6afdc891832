// Every box and dialog the window shows goes through this seam, so tests can answer them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// The name under which the program shows itself: window caption and message box title.
inline constexpr char kApplicationTitle[] = "Sorvane";

// The three boxes with the system's own titles and an OK button.
enum class TBoxKind { Information, Warning, Error };

struct TFileFilter {
  std::string caption;  // as shown, e.g. "Compressed DB file (*.zip)"
  std::string pattern;  // e.g. "*.zip"
};

// The settings of one file dialog of the window.
struct TFileDialogSettings {
  enum class TPurpose { Open, Save };
  TPurpose purpose = TPurpose::Open;
  std::string title;  // empty: the system's default title
  std::vector<TFileFilter> filters;
  std::string defaultExt;  // added when the chosen name has no extension
  std::string fileName;    // proposed as the dialog opens
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;

  // A plain box: the application title, the text and OK.
  virtual void ShowMessage(const std::string& text) = 0;
  // The application's error box: the application title, the error icon, the text and OK.
  virtual void ShowApplicationError(const std::string& text) = 0;
  virtual void ShowBox(TBoxKind kind, const std::string& text) = 0;
  // "Confirm" with "&Yes" and "&No"; true on Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // The answer, or the proposal itself when the person cancels.
  virtual std::string InputBox(const std::string& title, const std::string& prompt,
                               const std::string& proposal) = 0;
  // True with the answer in `value` when the person confirms; `value` is unchanged otherwise.
  virtual bool InputQuery(const std::string& title, const std::string& prompt, std::string& value) = 0;
  // The chosen file as the dialog gives it, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const TFileDialogSettings& dialog) = 0;
  // The chosen folder (the picker may create one), or nothing when cancelled.
  virtual std::optional<std::string> ChooseFolder(const std::string& start) = 0;
  // Asks the desktop to open a file or a web address with the program it associates with it;
  // false when no program takes it. Whatever follows is the program's to show.
  virtual bool ShellOpen(const std::string& target) = 0;
};

}  // namespace sorvane
