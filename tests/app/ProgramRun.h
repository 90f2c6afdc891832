// The program itself started as a person or a scheduler starts it where no screen can be opened.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace sorvane::testing {

struct TProgramRun {
  bool finished = false;
  int status = -1;
  QString errors;  // standard error
};

// A display name that no X server answers: the first from :90 on without a socket.
inline QString UnansweredDisplay() {
  for (int number = 90;; ++number)
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) return QStringLiteral(":%1").arg(number);
}

// Runs `program` with `arguments` and no display; or, when `display` is given, with DISPLAY
// naming it. No platform is chosen for Qt, as in a person's shell.
inline TProgramRun RunWithoutScreen(const QString& program, const QStringList& arguments, const QString& display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(variable);
  if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  TProgramRun run;
  run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
  if (!run.finished) process.kill();
  run.status = process.exitCode();
  run.errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace sorvane::testing
