// The about box at its designed size and colours.
#include "app/FormAbout.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <functional>

#include "app/LabelPlacement.h"
#include "app/QtText.h"

namespace sorvane {

namespace {

const QColor kLightGreen(192, 220, 192);
const QColor kLinkBlue(0, 0, 255);
// The box's fixed client size; labels that grow stop kMargin pixels short of its edges.
constexpr int kClientWidth = 282;
constexpr int kClientHeight = 172;
constexpr int kMargin = 4;

// A label that acts on a click, as a link does.
class TLinkLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    // The click counts only when the left button is released over the label, as a link behaves;
    // with no handler set nothing happens.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick();
  }
};

// At its designed place, grown to its caption where the caption needs more room: a right-aligned
// label grows to the left, any other to the right, up to the box's margin; a caption wider still
// gets a smaller font.
template <class TLabel = QLabel>
TLabel* NewLabel(QWidget* parent, const char* name, const QString& caption, QFont font, Qt::Alignment alignment,
                 QRect designed) {
  auto* label = new TLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(alignment | Qt::AlignVCenter);
  const bool growsLeft = alignment & Qt::AlignRight;
  // For LbName, designed {16, 12, 165, 29}, right() is 180, so the room is 181 - 4 = 177; for the
  // left-aligned LbWeb, designed {12, 108, 176, 13}, it is 282 - 4 - 12 = 266.
  const int room = growsLeft ? designed.right() + 1 - kMargin : kClientWidth - kMargin - designed.left();
  label->setFont(font);
  ShrinkToRoom(label, room);
  // A label never ends up smaller than its designed size, only larger.
  const QSize needed = label->sizeHint().expandedTo(designed.size());
  // A right-aligned label keeps its right edge: LbName needing 177 pixels starts at 181 - 177 = 4,
  // the margin.
  const int left = growsLeft ? designed.right() + 1 - needed.width() : designed.left();
  label->setGeometry(left, designed.top(), needed.width(), needed.height());
  return label;
}

QFont WithPointSize(QFont font, int points) {
  font.setPointSize(points);
  return font;
}

QFont SerifFont(const QFont& base, int points) {
  QFont font = WithPointSize(base, points);
  font.setFamily(QStringLiteral("serif"));
  // The style hint steers font matching toward a serif face when the family name matches no
  // installed font.
  font.setStyleHint(QFont::Serif);
  return font;
}

QFont UnderlinedFont(QFont font) {
  font.setUnderline(true);
  return font;
}

}  // namespace

TFmAbout::TFmAbout(IDialogs& dialogs, QWidget* owner) : QDialog(owner), dialogs_(dialogs) {
  setObjectName(QStringLiteral("FmAbout"));
  setWindowTitle(QStringLiteral("About"));
  // Only these hints are listed, so the title bar shows the system menu and close but no minimize
  // or maximize.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Set before the labels are made, because each label's font is derived from font().
  if (owner) setFont(owner->font());
  QPalette background = palette();
  background.setColor(QPalette::Window, kLightGreen);
  setPalette(background);
  // Without automatic fill the palette's Window colour would not be painted behind the labels.
  setAutoFillBackground(true);
  setFixedSize(kClientWidth, kClientHeight);

  LbName = NewLabel(this, "LbName", QString::fromLatin1(kApplicationTitle), WithPointSize(font(), 18), Qt::AlignRight,
                    {16, 12, 165, 29});
  LbVersion = NewLabel(this, "LbVersion", QStringLiteral("Version " SORVANE_VERSION), font(), Qt::AlignRight,
                       {130, 60, 53, 13});
  LbCopyright = NewLabel(this, "LbCopyright", QString::fromUtf8(kCopyrightNotice), SerifFont(font(), 12),
                         Qt::AlignRight, {16, 80, 205, 19});
  auto* link = NewLabel<TLinkLabel>(this, "LbWeb", QString::fromLatin1(kWebAddress), UnderlinedFont(font()),
                                    Qt::AlignLeft, {12, 108, 176, 13});
  QPalette blue = link->palette();
  blue.setColor(QPalette::WindowText, kLinkBlue);
  link->setPalette(blue);
  link->setCursor(Qt::PointingHandCursor);
  link->OnClick = [this] { LbWebClick(); };
  LbWeb = link;

  // Escape closes the box as well: QDialog takes it for a cancel.
  Button1 = new QPushButton(QStringLiteral("&OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(104, 136, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  // The box is centred on the owner's screen, or on the primary one; with no screen it stays where
  // the system puts it.
  if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// ShellOpen's answer is not used: whether or not a program took the address, the box stays open.
void TFmAbout::LbWebClick() { dialogs_.ShellOpen(FromQt(LbWeb->text())); }

}  // namespace sorvane
