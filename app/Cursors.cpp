// The two waiting pointers over Qt's override cursor stack.
#include "app/Cursors.h"

#include <QCursor>
#include <QGuiApplication>

#include "app/InterfaceThread.h"

namespace sorvane {

// The SQL layer may run on a worker thread; the pointer belongs to the interface's.
void TQtBusyCursor::BeginBusy() {
  PostToInterfaceThread([] { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); });
}

void TQtBusyCursor::EndBusy() {
  PostToInterfaceThread([] { QGuiApplication::restoreOverrideCursor(); });
}

void TQtHourglass::On() {
  if (shown_) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  shown_ = true;
}

void TQtHourglass::Off() {
  if (!shown_) return;
  QGuiApplication::restoreOverrideCursor();
  shown_ = false;
}

}  // namespace sorvane
