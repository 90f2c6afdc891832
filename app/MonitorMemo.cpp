// The SQL monitor pane.
#include "app/MonitorMemo.h"

#include "app/InterfaceThread.h"
#include "app/QtText.h"

namespace sorvane {

void TMonitorMemo::AppendLine(const std::string& line) {
  QString text = ToQt(line);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // The engine may report from a worker thread; the pane is drawn on the interface's.
  PostToInterfaceThread([this, text] { appendPlainText(text); });
}

}  // namespace sorvane
