// The dialog seam with real Qt boxes and dialogs.
#include "app/QtDialogs.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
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

// Room that the window manager takes from a title bar for its icon and buttons.
constexpr int kTitleBarControlsWidth = 140;

std::optional<std::string> RunInputDialog(const std::string& title, const std::string& prompt,
                                          const std::string& initial) {
  QInputDialog dialog(Owner());
  dialog.setWindowTitle(ToQt(title));
  dialog.setLabelText(ToQt(prompt));
  dialog.setTextValue(ToQt(initial));
  // A box narrower than its title has the title cut short by the window manager. The dialog's
  // layout keeps its own minimum, so the box is given its width rather than a minimum.
  const QSize fitting = dialog.sizeHint();
  dialog.resize(std::max(fitting.width(), dialog.fontMetrics().horizontalAdvance(ToQt(title)) + kTitleBarControlsWidth),
                fitting.height());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQt(dialog.textValue());
}

// Whether the desktop has a program for the file's type. Free desktops keep their associations
// by MIME type, which xdg-mime reads, and their opener starts even when nothing takes the file;
// Windows' shell answers for itself when asked to open it.
bool DesktopHasProgramFor(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(path).name()});
  if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return false;
  return !query.readAllStandardOutput().trimmed().isEmpty();
#else
  Q_UNUSED(path);
  return true;
#endif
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

bool TQtDialogs::ShellOpen(const std::string& target) {
  // A path becomes a file address, a bare host name a web one.
  const QUrl address = QUrl::fromUserInput(ToQt(target));
  if (address.isLocalFile() && !DesktopHasProgramFor(address.toLocalFile())) return false;
  return QDesktopServices::openUrl(address);
}

}  // namespace sorvane
