// The SQL monitor pane: the engine's lines appended to the window's multi-line edit.
#pragma once

#include <QPlainTextEdit>

#include "engine/EngineUi.h"

namespace sorvane {

class TMonitorMemo : public QPlainTextEdit, public IMonitorPane {
 public:
  explicit TMonitorMemo(QWidget* parent) : QPlainTextEdit(parent) {}

  // A statement's own line breaks (CR LF, CR or LF) stay line breaks in the pane.
  void AppendLine(const std::string& line) override;
};

}  // namespace sorvane
