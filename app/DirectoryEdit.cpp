// A one-line folder edit with a browse button.
#include "app/DirectoryEdit.h"

#include <QHBoxLayout>

#include "app/QtText.h"

namespace sorvane {

// The edit and the button sit side by side with no margins or spacing, so they read as one
// control.
TDirectoryEdit::TDirectoryEdit(IDialogs& dialogs, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(edit_);
  layout->addWidget(button_);
  button_->setText(QStringLiteral("..."));
  button_->setFocusPolicy(Qt::NoFocus);
  // Focus given to the widget goes to the edit, and the button takes none, so tabbing skips it.
  setFocusProxy(edit_);
  setFocusPolicy(Qt::StrongFocus);
  connect(button_, &QToolButton::clicked, this, [this] { Browse(); });
}

void TDirectoryEdit::Browse() {
  // The picker starts at the folder the edit shows; on cancel the text stays as it was.
  if (const auto folder = dialogs_.ChooseFolder(FromQt(edit_->text()))) edit_->setText(ToQt(*folder));
}

}  // namespace sorvane
