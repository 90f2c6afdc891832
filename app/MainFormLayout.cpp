// The main window's controls at their designed places, its actions, menu and focus order.
#include <QHeaderView>
#include <QLayout>
#include <QMenuBar>

#include "app/LabelPlacement.h"
#include "app/MainForm.h"
#include "app/ProgramPaths.h"

namespace sorvane {

namespace {

// Text colour of the LbName and LbIP captions, applied through SetNavyText.
const QColor kNavy(0, 0, 128);

// The client area shows both panels at this height; the window is as wide as its visible panels.
constexpr int kClientHeight = 434;
// The status line, the progress bar with its Stop button, and the progress line.
constexpr int kProgressHeight = 62;
// The layout's pixel positions were drawn for captions of this height.
constexpr int kDesignFontPixels = 11;
// The captions of the login boxes end just before the boxes, whatever their width, and start no
// further left than "Password:" does, inside the panel's border.
constexpr int kLoginCaptionLeftEdge = 6;
// With the login boxes at left 56, this right edge leaves two pixels between each caption and its
// box.
constexpr int kLoginCaptionRightEdge = 54;

// Places a caption by its top-left corner and sizes it to its text, so its width follows the
// design font set in the constructor. The parent widget owns and deletes it.
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const char* text, int left, int top, int width, int height) {
  auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, width, height);
  return edit;
}

// Each button keeps its fixed design geometry. Auto-default is switched off, so no button acts as
// a default button on Enter; the only Enter binding is the password box's, made in BuildPanel2.
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                       int height) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

// A raised, bordered panel at a fixed place; Panel3 is built without it and has no border.
QFrame* NewPanel(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setGeometry(left, top, width, height);
  return panel;
}

// Takes an already built editor, so the same setup serves the plain SqlEd and the TMonitorMemo,
// and returns the same pointer.
QPlainTextEdit* NewMemo(QPlainTextEdit* memo, const char* name, int left, int top, int width, int height) {
  memo->setObjectName(QString::fromLatin1(name));
  memo->setGeometry(left, top, width, height);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setTabChangesFocus(true);  // the Tab key walks the window's focus order
  return memo;
}

// Changes only the window-text role in a copy of the label's palette, so its other colours still
// follow the style.
void SetNavyText(QLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, kNavy);
  label->setPalette(palette);
}

// Single-file backups save zip archives only, with zip as the default extension.
TFileDialogSettings ArchiveSaveDialog() {
  TFileDialogSettings dialog;
  dialog.purpose = TFileDialogSettings::TPurpose::Save;
  dialog.filters = {{"Compressed DB file (*.zip)", "*.zip"}};
  dialog.defaultExt = "zip";
  return dialog;
}

// Restores open one zip archive; unlike ArchiveSaveDialog, this sets no purpose.
TFileDialogSettings ArchiveOpenDialog() {
  TFileDialogSettings dialog;
  dialog.filters = {{"Compressed DB (*.zip)", "*.zip"}};
  dialog.defaultExt = "zip";
  return dialog;
}

// Script files for Run script file: .sql first, then text files, then any file.
TFileDialogSettings ScriptOpenDialog() {
  TFileDialogSettings dialog;
  dialog.filters = {{"SQL script (*.sql)", "*.sql"}, {"Text (*.txt)", "*.txt"}, {"All", "*.*"}};
  dialog.defaultExt = "sql";
  return dialog;
}

}  // namespace

// settingsPath_ is built from programFolder_ after that member has taken the moved string. This
// works because programFolder_ is declared before settingsPath_ in the class; swapping the two
// declarations would read a moved-from string.
TCorvelFm::TCorvelFm(TBkDataMod& dataModule, IDialogs& dialogs, TWorkGauge& gauge, TStartMode startMode,
                     std::string programFolder, QWidget* parent)
    : QMainWindow(parent),
      OpenDialog1(ArchiveOpenDialog()),
      SaveDialog1(ArchiveSaveDialog()),
      OpenDialog2(ScriptOpenDialog()),
      BkDataMod(dataModule),
      dialogs_(dialogs),
      gauge_(gauge),
      startMode_(startMode),
      programFolder_(std::move(programFolder)),
      settingsPath_(SettingsFilePath(programFolder_)) {
  setObjectName(QStringLiteral("CorvelFm"));
  setWindowTitle(QString::fromLatin1(kApplicationTitle));
  // The listed hints leave out a maximize button, which fits the fixed window size set below.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // Every pixel position below was drawn for 11-pixel captions, so the font is pinned to that size
  // before any control is made.
  QFont designFont = font();
  designFont.setPixelSize(kDesignFontPixels);
  setFont(designFont);
  setCentralWidget(new QWidget(this));
  // A fixed-size constraint makes the window take the size of its central widget, which
  // FitToContent fixes. The person cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // The order matters. Actions come first because NewActionButton reads each action's text and
  // tip. Panel2 comes before Panel3, its parent. Panel1 must exist before BuildPanel4, whose
  // LayOutPanel4 reads Panel1 and Panel2. The focus order comes last, once every widget exists.
  BuildActions();
  BuildPanel2();
  BuildPanel3();
  BuildPanel1();
  BuildPanel4();
  BuildMenu();
  SetFocusOrder();

  // One-shot, one second: each start calls Timer1Timer once.
  Timer1.setInterval(1000);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Repeats every 100 ms, ten progress refreshes a second, until it is stopped.
  ProgressTimer.setInterval(100);
  connect(&ProgressTimer, &QTimer::timeout, this, [this] { ShowProgress(); });
  FitToContent();
}

TCorvelFm::~TCorvelFm() {
  // The pane dies with the window; the data module may still log its last disconnect.
  BkDataMod.SetMonitorMemo(nullptr);
}

// Panel2 spans the full client height at 208 pixels wide. Because Panel3 is its child, the lower
// controls move and hide with it.
void TCorvelFm::BuildPanel2() {
  Panel2 = NewPanel(centralWidget(), "Panel2", 0, 0, 208, kClientHeight);
  Label3 = NewLabel(Panel2, "Label3", "Host:", 30, 13);
  AnchorRight(Label3, kLoginCaptionLeftEdge, kLoginCaptionRightEdge);
  HostEd = NewEdit(Panel2, "HostEd", "localhost", 56, 9, 121, 21);
  Label1 = NewLabel(Panel2, "Label1", "Login:", 26, 35);
  AnchorRight(Label1, kLoginCaptionLeftEdge, kLoginCaptionRightEdge);
  UserEd = NewEdit(Panel2, "UserEd", "root", 56, 31, 121, 21);
  Label2 = NewLabel(Panel2, "Label2", "Password:", 6, 57);
  AnchorRight(Label2, kLoginCaptionLeftEdge, kLoginCaptionRightEdge);
  PwdEd = NewEdit(Panel2, "PwdEd", "", 56, 53, 121, 21);
  PwdEd->setEchoMode(QLineEdit::Password);
  PwdEd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));  // "*"
  // The buttons take their captions from A_Connect and A_Disconnect and trigger them.
  Button1 = NewActionButton(Panel2, "Button1", A_Connect, 8, 78, 70, 25);
  Button3 = NewActionButton(Panel2, "Button3", A_Disconnect, 80, 78, 70, 25);
  // Enter in the login boxes' last one connects, as in any login form.
  connect(PwdEd, &QLineEdit::returnPressed, A_Connect, &QAction::trigger);
  // Both start empty in navy text; LbIP's text is right-aligned inside its own box.
  LbName = NewLabel(Panel2, "LbName", "", 8, 105);
  SetNavyText(LbName);
  LbIP = NewLabel(Panel2, "LbIP", "", 180, 105);
  LbIP->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetNavyText(LbIP);
}

// Panel3 sits one pixel inside Panel2's border: 1 + 206 = 207 < 208 across, and 128 + 305 = 433 <
// 434 down.
void TCorvelFm::BuildPanel3() {
  Panel3 = new QFrame(Panel2);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setGeometry(1, 128, 206, 305);
  DBListBoxLb = NewLabel(Panel3, "DBListBoxLb", "Database list:", 5, 0);
  DBListBox = new QListWidget(Panel3);
  DBListBox->setObjectName(QStringLiteral("DBListBox"));
  DBListBox->setGeometry(5, 16, 188, 141);
  Label4 = NewLabel(Panel3, "Label4", "Backup to / Restore from:", 5, 160);
  DirectoryEd = new TDirectoryEdit(dialogs_, Panel3);
  DirectoryEd->setObjectName(QStringLiteral("DirectoryEd"));
  DirectoryEd->setGeometry(5, 176, 189, 21);
  ChkSingle = new QCheckBox(QStringLiteral("Single backup file"), Panel3);
  ChkSingle->setObjectName(QStringLiteral("ChkSingle"));
  ChkSingle->setGeometry(12, 200, 173, 17);
  // The connection is to toggled, not clicked, so setChecked from code also runs ChkSingleClick.
  connect(ChkSingle, &QCheckBox::toggled, this, [this] { ChkSingleClick(); });
  Button2 = NewActionButton(Panel3, "Button2", A_Backup, 6, 219, 80, 25);
  Button7 = NewActionButton(Panel3, "Button7", A_Restore, 89, 219, 80, 25);
  Button6 = NewActionButton(Panel3, "Button6", A_Repair, 6, 247, 80, 25);
  Button11 = NewActionButton(Panel3, "Button11", A_OptimizeTables, 89, 247, 80, 25);
  Button12 = NewActionButton(Panel3, "Button12", A_SaveOptions, 6, 275, 80, 25);
  // Close and << are plain buttons, not actions. They call their handlers directly and do not go
  // through RunCommand.
  Button8 = NewButton(Panel3, "Button8", "Close", 89, 275, 80, 25);
  connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
  BnPanel1 = NewButton(Panel3, "BnPanel1", "<<", 171, 275, 25, 25);
  connect(BnPanel1, &QPushButton::clicked, this, [this] { BnPanel1Click(); });
}

// Panel1 starts at x 208, right after Panel2, so with both shown the client is 208 + 424 = 632
// wide.
void TCorvelFm::BuildPanel1() {
  Panel1 = NewPanel(centralWidget(), "Panel1", 208, 0, 424, kClientHeight);
  Label5 = NewLabel(Panel1, "Label5", "SQL", 12, 16);
  Button4 = NewActionButton(Panel1, "Button4", A_RunQ, 92, 4, 75, 25);
  Button5 = NewActionButton(Panel1, "Button5", A_Query, 172, 4, 75, 25);
  Button9 = NewActionButton(Panel1, "Button9", A_LoadSQL, 312, 4, 103, 25);
  SqlEd = NewMemo(new QPlainTextEdit(Panel1), "SqlEd", 8, 32, 416, 89);
  Label6 = NewLabel(Panel1, "Label6", "Result", 12, 124);
  DBGrid1 = new QTableView(Panel1);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setGeometry(8, 140, 416, 125);
  // The grid shows gridModel_, a member of the window. Rows are read-only and are selected whole.
  DBGrid1->setModel(&gridModel_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setShowGrid(true);
  DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Row height is the font's line height plus four pixels.
  DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
  Label7 = NewLabel(Panel1, "Label7", "SQL monitor", 12, 272);
  // The cast gives back the TMonitorMemo just passed in, since NewMemo returns its argument.
  Memo1 = static_cast<TMonitorMemo*>(NewMemo(new TMonitorMemo(Panel1), "Memo1", 8, 288, 416, 137));
}

void TCorvelFm::BuildPanel4() {
  // This geometry is only a start; LayOutPanel4 at the end of this function sets the real width.
  Panel4 = NewPanel(centralWidget(), "Panel4", 0, kClientHeight, 208, kProgressHeight);
  LbStatus = NewLabel(Panel4, "LbStatus", "", 6, 4);
  ProgressBar1 = new QProgressBar(Panel4);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  // The range gives 1000 steps across the bar.
  ProgressBar1->setRange(0, 1000);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  // The bar and Stop start disabled, as no work runs while the window is built.
  ProgressBar1->setEnabled(false);
  BnStop = NewButton(Panel4, "BnStop", "Stop", 0, 21, 54, 21);
  BnStop->setEnabled(false);
  connect(BnStop, &QPushButton::clicked, this, [this] { BnStopClick(); });
  LbProgress = NewLabel(Panel4, "LbProgress", "", 6, 44);
  LayOutPanel4();
}

// The width depends on Panel1. Hidden, it is 208; shown, 208 + 424 = 632. At 632 the bar runs from
// x 6 to 566 and Stop from 572 to 626, six pixels in from the edge. At 208 the bar ends at 142 and
// Stop spans 148 to 202.
void TCorvelFm::LayOutPanel4() {
  const int width = Panel1->isHidden() ? Panel2->width() : Panel1->x() + Panel1->width();
  Panel4->setGeometry(0, Panel2->height(), width, kProgressHeight);
  LbStatus->setGeometry(6, 4, width - 12, 16);
  ProgressBar1->setGeometry(6, 22, width - 72, 18);
  BnStop->move(width - 60, 20);
  LbProgress->setGeometry(6, 42, width - 12, 16);
  // The current status text is set again so it shows at the new width.
  SetStatus(statusText_);
}

// Every action runs its handler through RunCommand, and its hint becomes both tool tip and status
// tip. An empty hint leaves both empty.
QAction* TCorvelFm::NewAction(const char* name, const char* caption, const char* hint,
                              void (TCorvelFm::*handler)()) {
  auto* action = new QAction(QString::fromLatin1(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  action->setToolTip(QString::fromLatin1(hint));
  action->setStatusTip(QString::fromLatin1(hint));
  connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
  return action;
}

// A button shows its action's caption and hint and runs the action. The hint is the status tip:
// an action's tool tip falls back to its caption, and an action without a hint shows none.
QPushButton* TCorvelFm::NewActionButton(QWidget* parent, const char* name, QAction* action, int left, int top,
                                        int width, int height) {
  QPushButton* button = NewButton(parent, name, "", left, top, width, height);
  button->setText(action->text());
  button->setToolTip(action->statusTip());
  button->setStatusTip(action->statusTip());
  // A click triggers the action rather than the handler, so the button and the menu item take the
  // same path.
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  return button;
}

void TCorvelFm::BuildActions() {
  A_Connect = NewAction("A_Connect", "Connect", "", &TCorvelFm::A_ConnectExecute);
  A_Disconnect = NewAction("A_Disconnect", "Disconnect", "", &TCorvelFm::A_DisconnectExecute);
  // The hint holds a line break, so its tip shows on two lines.
  A_Backup = NewAction("A_Backup", "Backup",
                       "Backup checked databases into sub-folders of the folder,\r\n"
                       "the program will create the sub-folders.",
                       &TCorvelFm::A_BackupExecute);
  A_Restore = NewAction("A_Restore", "Restore", "Restore the checked database from a folder",
                        &TCorvelFm::A_RestoreExecute);
  A_Repair = NewAction("A_Repair", "Repair", "Repair checked databases", &TCorvelFm::A_RepairExecute);
  A_OptimizeTables = NewAction("A_OptimizeTables", "Optimize", "Optimize tables of checked databases",
                               &TCorvelFm::A_OptimizeTablesExecute);
  A_RunQ = NewAction("A_RunQ", "Execute", "", &TCorvelFm::A_RunQExecute);
  A_Query = NewAction("A_Query", "Query", "", &TCorvelFm::A_QueryExecute);
  A_LoadSQL = NewAction("A_LoadSQL", "Run script file", "", &TCorvelFm::A_LoadSQLExecute);
  A_SaveOptions = NewAction("A_SaveOptions", "Save settings", "", &TCorvelFm::A_SaveOptionsExecute);
  A_HelpContent = NewAction("A_HelpContent", "Content", "", &TCorvelFm::A_HelpContentExecute);
  A_About = NewAction("A_About", "About", "", &TCorvelFm::A_AboutExecute);
}

// The top-level entries are their menus' own actions, so hiding one hides the menu with it.
void TCorvelFm::BuildMenu() {
  // The lambda fills the caller's menu and action pointers in place. The show action is the menu's
  // own action and also runs through RunCommand.
  auto addMenu = [this](QMenu*& menu, QAction*& action, const char* menuName, const char* actionName,
                        const char* caption, void (TCorvelFm::*handler)()) {
    menu = menuBar()->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(menuName));
    action = menu->menuAction();
    action->setObjectName(QString::fromLatin1(actionName));
    connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
  };
  addMenu(Maintenance1, A_ShowMaintenance, "Maintenance1", "A_ShowMaintenance", "Maintenance",
          &TCorvelFm::A_ShowMaintenanceExecute);
  Maintenance1->addAction(A_Backup);
  Maintenance1->addAction(A_Restore);
  Maintenance1->addAction(A_Repair);
  Maintenance1->addAction(A_OptimizeTables);
  addMenu(Actions1, A_ShowActions, "Actions1", "A_ShowActions", "Actions", &TCorvelFm::A_ShowActionsExecute);
  Actions1->addAction(A_SaveOptions);
  addMenu(Help1, A_ShowHelp, "Help1", "A_ShowHelp", "Help", &TCorvelFm::A_ShowHelpExecute);
  Help1->addAction(A_HelpContent);
  Help1->addAction(A_About);
}

// The console comes first, then the connection boxes and the maintenance controls.
void TCorvelFm::SetFocusOrder() {
  // Each neighbouring pair becomes one tab step: 22 widgets give 21 steps.
  QWidget* const order[] = {Memo1,  Button4,   DBGrid1,     Button5, Button9, SqlEd,    UserEd,
                            HostEd, PwdEd,     Button1,     Button3, DBListBox, DirectoryEd, Button2,
                            Button7, Button6,  Button11,    Button8, BnPanel1, ChkSingle, Button12, BnStop};
  // Starting at 1 links each widget to the one before it.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// Panel4 is laid out first so that its width counts. childrenRect leaves hidden children out, so a
// hidden Panel1 shrinks the window. Adding x and y keeps any offset from the origin. Both panels
// shown give 632 × 496 (434 + 62); Panel2 alone gives 208 × 496.
void TCorvelFm::FitToContent() {
  LayOutPanel4();
  const QRect content = centralWidget()->childrenRect();
  centralWidget()->setFixedSize(content.x() + content.width(), content.y() + content.height());
  // The layout is activated so the new fixed size takes effect at once.
  layout()->activate();
}

}  // namespace sorvane
