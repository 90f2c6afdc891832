// A dialog seam for tests: answers from a script and records every box and dialog it was shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Dialogs.h"

namespace sorvane {

struct TShownDialog {
  std::string kind;  // "message", "application error", "Information", "Warning", "Error", "Confirm",
                     // "input box", "input query", "file", "folder"
  std::string title;
  std::string text;  // the message, or the text or folder proposed
  std::string prompt;
  TFileDialogSettings file;
};

class TScriptedDialogs : public IDialogs {
 public:
  // Answers in the order the questions come; a question without an answer is cancelled.
  std::deque<bool> confirmAnswers;
  std::deque<std::optional<std::string>> inputAnswers;  // input boxes and input queries
  std::deque<std::optional<std::string>> fileAnswers;
  std::deque<std::optional<std::string>> folderAnswers;

  std::vector<TShownDialog> shown;
  // Called as each box or dialog shows, while the window waits for its answer.
  std::function<void(const TShownDialog&)> onShown;
  // What the desktop was asked to open, in order; nothing is launched.
  std::vector<std::string> shellOpened;
  // Targets ending so have no program on the desktop.
  std::string shellRefusesEnding = "\x01none";

  std::vector<TShownDialog> ShownOfKind(const std::string& kind) const {
    std::vector<TShownDialog> result;
    for (const auto& dialog : shown)
      if (dialog.kind == kind) result.push_back(dialog);
    return result;
  }

  void ShowMessage(const std::string& text) override { Record({"message", kApplicationTitle, text, "", {}}); }
  void ShowApplicationError(const std::string& text) override {
    Record({"application error", kApplicationTitle, text, "", {}});
  }
  void ShowBox(TBoxKind kind, const std::string& text) override {
    const char* title = kind == TBoxKind::Information ? "Information" : kind == TBoxKind::Warning ? "Warning" : "Error";
    Record({title, title, text, "", {}});
  }
  bool Confirm(const std::string& text) override {
    Record({"Confirm", "Confirm", text, "", {}});
    return Next(confirmAnswers).value_or(false);
  }
  std::string InputBox(const std::string& title, const std::string& prompt, const std::string& proposal) override {
    Record({"input box", title, proposal, prompt, {}});
    return Next(inputAnswers).value_or(std::nullopt).value_or(proposal);
  }
  bool InputQuery(const std::string& title, const std::string& prompt, std::string& value) override {
    Record({"input query", title, value, prompt, {}});
    const auto answer = Next(inputAnswers).value_or(std::nullopt);
    if (answer) value = *answer;
    return answer.has_value();
  }
  std::optional<std::string> ChooseFile(const TFileDialogSettings& dialog) override {
    Record({"file", dialog.title, dialog.fileName, "", dialog});
    return Next(fileAnswers).value_or(std::nullopt);
  }
  std::optional<std::string> ChooseFolder(const std::string& start) override {
    Record({"folder", "", start, "", {}});
    return Next(folderAnswers).value_or(std::nullopt);
  }
  bool ShellOpen(const std::string& target) override {
    shellOpened.push_back(target);
    return !target.ends_with(shellRefusesEnding);
  }

 private:
  void Record(TShownDialog dialog) {
    shown.push_back(std::move(dialog));
    if (onShown) onShown(shown.back());
  }

  template <class T>
  static std::optional<T> Next(std::deque<T>& answers) {
    if (answers.empty()) return std::nullopt;
    T answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace sorvane
