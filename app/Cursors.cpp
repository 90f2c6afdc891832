// The two waiting pointers over Qt's override cursor stack.
#include "app/Cursors.h"

#include <QCursor>
#include <QGuiApplication>

namespace sorvane {

void TQtBusyCursor::BeginBusy() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }

void TQtBusyCursor::EndBusy() { QGuiApplication::restoreOverrideCursor(); }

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
