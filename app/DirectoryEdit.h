// A one-line folder edit with a browse button that opens the folder picker.
#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "app/Dialogs.h"

namespace sorvane {

class TDirectoryEdit : public QWidget {
 public:
  TDirectoryEdit(IDialogs& dialogs, QWidget* parent);

  QString text() const { return edit_->text(); }
  void setText(const QString& text) { edit_->setText(text); }
  QLineEdit* Edit() const { return edit_; }
  // Asks for a folder, starting at the edit's own; the chosen one replaces the text.
  void Browse();

 private:
  IDialogs& dialogs_;
  QLineEdit* edit_;
  QToolButton* button_;
};

}  // namespace sorvane
