// Whether this run can show windows.
#include "app/Display.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace sorvane {

bool DisplayNamed() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

bool HeadlessPlatformChosen() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  return platform.startsWith("offscreen") || platform.startsWith("minimal");
}

void FallBackToOffscreen() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  // Qt tries the platforms in this order and takes the first that starts.
  QByteArray platforms;
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) platforms += "wayland;";
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms += "xcb;";
  qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
#endif
}

bool WindowsCanBeSeen() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

namespace {

struct THeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};

// Qt's handler is one function for the whole process, so what it holds is too.
QtMessageHandler previousHandler = nullptr;
std::vector<THeldMessage> heldMessages;

void PassOn(const THeldMessage& message) {
  const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
  previousHandler(message.type, context, message.text);
}

void ReleaseHeld(bool passOn) {
  if (previousHandler == nullptr) return;
  qInstallMessageHandler(previousHandler);
  if (passOn)
    for (const THeldMessage& message : heldMessages) PassOn(message);
  heldMessages.clear();
  previousHandler = nullptr;
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  heldMessages.push_back({type, QByteArray(context.category), text});
  // Qt ends the program after a fatal message: everything held goes out first.
  if (type == QtFatalMsg) ReleaseHeld(true);
}

}  // namespace

TPlatformMessagesHeld::TPlatformMessagesHeld() { previousHandler = qInstallMessageHandler(Hold); }
TPlatformMessagesHeld::~TPlatformMessagesHeld() { ReleaseHeld(true); }
void TPlatformMessagesHeld::Release() { ReleaseHeld(true); }
void TPlatformMessagesHeld::Drop() { ReleaseHeld(false); }

}  // namespace sorvane
