// The dialog seam with real Qt boxes and dialogs.
#include "app/QtDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/QtText.h"

namespace sorvane {

namespace {

QWidget* Owner() { return QApplication::activeWindow(); }

void ShowOkBox(QMessageBox::Icon icon, const char* title, const std::string& text) {
  QMessageBox box(icon, QString::fromLatin1(title), ToQt(text), QMessageBox::Ok, Owner());
  box.exec();
}

// "*.*" means every file where the program came from; Qt's "*.*" would miss names without a dot.
QString PatternForQt(const std::string& pattern) {
#ifdef _WIN32
  return ToQt(pattern);
#else
  return pattern == "*.*" ? QStringLiteral("*") : ToQt(pattern);
#endif
}

// The caption stays as written (details hidden), the pattern rides in the last parentheses.
QStringList NameFilters(const std::vector<TFileFilter>& filters) {
  QStringList list;
  for (const auto& filter : filters) list << ToQt(filter.caption) + " (" + PatternForQt(filter.pattern) + ")";
  return list;
}

std::optional<std::string> RunInputDialog(const std::string& title, const std::string& prompt,
                                          const std::string& initial) {
  QInputDialog dialog(Owner());
  dialog.setWindowTitle(ToQt(title));
  dialog.setLabelText(ToQt(prompt));
  dialog.setTextValue(ToQt(initial));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(dialog.textValue());
}

}  // namespace

void TQtDialogs::ShowMessage(const std::string& text) { ShowOkBox(QMessageBox::NoIcon, kApplicationTitle, text); }

void TQtDialogs::ShowApplicationError(const std::string& text) {
  ShowOkBox(QMessageBox::Critical, kApplicationTitle, text);
}

void TQtDialogs::ShowBox(TBoxKind kind, const std::string& text) {
  switch (kind) {
    case TBoxKind::Information: return ShowOkBox(QMessageBox::Information, "Information", text);
    case TBoxKind::Warning: return ShowOkBox(QMessageBox::Warning, "Warning", text);
    case TBoxKind::Error: return ShowOkBox(QMessageBox::Critical, "Error", text);
  }
}

bool TQtDialogs::Confirm(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), ToQt(text), QMessageBox::NoButton, Owner());
  QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
  box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
  box.exec();
  return box.clickedButton() == yes;
}

std::string TQtDialogs::InputBox(const std::string& title, const std::string& prompt, const std::string& proposal) {
  return RunInputDialog(title, prompt, proposal).value_or(proposal);
}

bool TQtDialogs::InputQuery(const std::string& title, const std::string& prompt, std::string& value) {
  const auto answer = RunInputDialog(title, prompt, value);
  if (answer) value = *answer;
  return answer.has_value();
}

std::optional<std::string> TQtDialogs::ChooseFile(const TFileDialogSettings& settings) {
  const bool save = settings.purpose == TFileDialogSettings::TPurpose::Save;
  QFileDialog dialog(Owner(), ToQt(settings.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A name that does not exist yet may be typed; the engine says what it makes of it.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(NameFilters(settings.filters));
  dialog.setDefaultSuffix(ToQt(settings.defaultExt));
  if (!settings.fileName.empty()) dialog.selectFile(ToQt(settings.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromQt(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

std::optional<std::string> TQtDialogs::ChooseFolder(const std::string& start) {
  const QString folder = QFileDialog::getExistingDirectory(Owner(), QString(), ToQt(start));
  if (folder.isEmpty()) return std::nullopt;
  return FromQt(QDir::toNativeSeparators(folder));
}

void TQtDialogs::ShellOpen(const std::string& target) {
  // A path becomes a file address, a bare host name a web one.
  QDesktopServices::openUrl(QUrl::fromUserInput(ToQt(target)));
}

}  // namespace sorvane
