// The main window's start, connection, panel toggle, close and settings commands.
#include "app/MainForm.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "app/DefaultErrorBox.h"
#include "app/InterfaceThread.h"
#include "app/LabelPlacement.h"
#include "app/QtText.h"
#include "app/SessionSettings.h"
#include "app/UnattendedBackup.h"
#include "support/MachineIdentity.h"

namespace sorvane {

namespace {

// LbIP grows to the left: its right edge stays here whatever address it shows.
constexpr int kLbIPRightEdge = 202;

}  // namespace

void TCorvelFm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window restored from the task bar is not shown anew.
  if (!event->spontaneous()) FormShow();
}

void TCorvelFm::FormShow() {
  LoadSettings();
  if (!FProMode) {
    Panel1->hide();
    BnPanel1->setText(QStringLiteral(">>"));
  } else {
    BnPanel1->setText(QStringLiteral("<<"));
  }
  FitToContent();
  BkDataMod.SetMonitorMemo(Memo1);
  if (startMode_ == TStartMode::Unattended) Timer1.start();
  LbName->setText(ToQt(LocalComputerName()));
  LbName->adjustSize();
  LbIP->setText(ToQt(LocalIpAddress("")));
  AnchorRight(LbIP, kLbIPRightEdge);
}

// The boxes show the session's values as the session holds them.
void TCorvelFm::LoadSettings() {
  const TSettings settings = LoadSessionSettings(BkDataMod, settingsPath_);
  HostEd->setText(ToQt(BkDataMod.GetHost()));
  UserEd->setText(ToQt(BkDataMod.GetLogin()));
  DirectoryEd->setText(ToQt(BkDataMod.SavePath()));
  FProMode = settings.proMode;
  FSingleBkFile = settings.singleBkFile;
  ChkSingle->setChecked(settings.singleBkFile);
  FDb1 = settings.install.db1;
  FDb2 = settings.install.db2;
  FDbFile1 = settings.install.dbFile1;
  FDbFile2 = settings.install.dbFile2;
  FSqlFile1 = settings.install.sqlFile1;
  FSqlFile2 = settings.install.sqlFile2;
}

void TCorvelFm::A_SaveOptionsExecute() {
  WriteSettings(settingsPath_, {.host = FromQt(HostEd->text()),
                                .login = FromQt(UserEd->text()),
                                .savePath = FromQt(DirectoryEd->text()),
                                .singleBkFile = ChkSingle->isChecked(),
                                .password = FromQt(PwdEd->text())});
}

void TCorvelFm::A_ConnectExecute() {
  if (FInstallMode) {
    InstallDatabases();
  } else {
    ConnectServer();
  }
}

void TCorvelFm::A_DisconnectExecute() { DisconnectServer(); }

bool TCorvelFm::ConnectServer() {
  BkDataMod.SetHost(FromQt(HostEd->text()));
  BkDataMod.SetLogin(FromQt(UserEd->text()));
  BkDataMod.SetPassword(FromQt(PwdEd->text()));
  const std::string host = BkDataMod.GetHost();
  const bool connected = Work("Connect", host, [this] { return BkDataMod.Connect(); });
  if (!connected) {
    SetStatus(RefusedStatus(BkDataMod.ConnectFailure()));
    return false;
  }
  SetStatus(ConnectedStatus(host, BkDataMod.Query().Transaction()->ServerVersion()));
  FillDatabaseList();
  return true;
}

void TCorvelFm::FillDatabaseList() {
  DBListBox->clear();
  std::vector<std::string> names;
  Work("Connect", BkDataMod.GetHost(), [this, &names] {
    names = BkDataMod.GetDatabaseList();
    return true;
  });
  for (const std::string& name : names) {
    auto* item = new QListWidgetItem(ToQt(name), DBListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TCorvelFm::DisconnectServer() {
  BkDataMod.Disconnect();
  DBListBox->clear();
  SetStatus("Disconnected");
}

std::vector<std::string> TCorvelFm::CheckedDatabases() const {
  std::vector<std::string> names;
  for (int row = 0; row < DBListBox->count(); ++row) {
    const QListWidgetItem* item = DBListBox->item(row);
    if (item->checkState() == Qt::Checked) names.push_back(FromQt(item->text()));
  }
  return names;
}

void TCorvelFm::BnPanel1Click() {
  Panel1->setVisible(Panel1->isHidden());
  BnPanel1->setText(Panel1->isHidden() ? QStringLiteral(">>") : QStringLiteral("<<"));
  FitToContent();
}

// One backup with the settings' values, whatever the boxes show, then the program ends; also
// after a failure that the backup lets through, since a scheduler waits for the run to end.
void TCorvelFm::Timer1Timer() {
  // A command started before the second was up has the session: the backup waits for it.
  if (workRunning_) {
    Timer1.start();
    return;
  }
  Timer1.stop();
  RunGuarded(dialogs_, [this] {
    const auto start = std::chrono::steady_clock::now();
    FAutoBackupWritten = Work("Backup", BkDataMod.DbName(),
                              [this] { return RunUnattendedBackup(BkDataMod, FSingleBkFile); });
    SetStatus(WorkStatus("backup", {{EndOf(FAutoBackupWritten), BkDataMod.DbName(),
                                     DatedBackupTarget(BkDataMod.SavePath(), BkDataMod.DbName(), FSingleBkFile),
                                     std::chrono::steady_clock::now() - start}}));
  });
  close();
}

void TCorvelFm::Button8Click() { close(); }

void TCorvelFm::closeEvent(QCloseEvent* event) {
  if (!workRunning_) {
    QMainWindow::closeEvent(event);
    return;
  }
  BnStopClick();
  closeAfterWork_ = true;
  event->ignore();
}

void TCorvelFm::BnStopClick() {
  gauge_.RequestStop();
  BnStop->setEnabled(false);
}

void TCorvelFm::ChkSingleClick() { FSingleBkFile = ChkSingle->isChecked(); }

// The top-level menu entries only open their menus.
void TCorvelFm::A_ShowMaintenanceExecute() {}
void TCorvelFm::A_ShowActionsExecute() {}
void TCorvelFm::A_ShowHelpExecute() {}

void TCorvelFm::RunCommand(void (TCorvelFm::*command)()) {
  // While work runs only commands that start none come (Help, About): the work's state stays.
  if (workRunning_) {
    RunGuarded(dialogs_, [this, command] { (this->*command)(); });
    return;
  }
  SetStatus({});
  gauge_.Begin();
  inCommand_ = true;
  RunGuarded(dialogs_, [this, command] { (this->*command)(); });
  inCommand_ = false;
  EndWork();
  RefreshGrid();
}

void TCorvelFm::SetStatus(const std::string& text) {
  statusText_ = text;
  const QString full = ToQt(text);
  LbStatus->setText(LbStatus->fontMetrics().elidedText(full, Qt::ElideRight, LbStatus->width()));
  LbStatus->setToolTip(full);
}

bool TCorvelFm::Work(const std::string& operation, const std::string& db, const std::function<bool()>& call) {
  // The session serves one call at a time.
  if (callRunning_) return false;
  if (!workRunning_) {
    if (!inCommand_) gauge_.Begin();
    workRunning_ = true;
    SetWorkControlsEnabled(false);
    BnStop->setEnabled(true);
    ProgressBar1->setEnabled(true);
    ProgressTimer.start();
  }
  // The status names the work while it runs and says again what it said before once it ends;
  // outside a command (an operation called on its own) the work ends with the call.
  struct TCallEnd {
    TCorvelFm& window;
    const std::string status;
    ~TCallEnd() {
      window.callRunning_ = false;
      window.SetStatus(status);
      if (!window.inCommand_) window.EndWork();
    }
  } callEnd{*this, statusText_};
  if (gauge_.StopRequested()) return false;
  callRunning_ = true;
  workStart_ = std::chrono::steady_clock::now();
  ProgressBar1->setValue(0);
  LbProgress->clear();
  SetStatus(db.empty() ? operation : operation + ": " + db);
  bool answer = false;
  RunOffInterfaceThread([&answer, &call] { answer = call(); });
  return answer;
}

TWorkOutcome::TEnd TCorvelFm::EndOf(bool done) const {
  if (done) return TWorkOutcome::TEnd::Done;
  return gauge_.StopRequested() ? TWorkOutcome::TEnd::Stopped : TWorkOutcome::TEnd::Failed;
}

void TCorvelFm::EndWork() {
  if (!workRunning_) return;
  workRunning_ = false;
  ProgressTimer.stop();
  ProgressBar1->setValue(0);
  ProgressBar1->setEnabled(false);
  BnStop->setEnabled(false);
  LbProgress->clear();
  SetWorkControlsEnabled(true);
  if (closeAfterWork_) close();
}

void TCorvelFm::SetWorkControlsEnabled(bool enabled) {
  const std::initializer_list<QWidget*> controls = {HostEd,    UserEd,   PwdEd,   Button1,  Button3,  DBListBox,
                                                    DirectoryEd, ChkSingle, Button2, Button7, Button6, Button11,
                                                    Button12,  Button4,  Button5, Button9};
  for (QWidget* control : controls) control->setEnabled(enabled);
  for (QAction* action : {A_Connect, A_Disconnect, A_Backup, A_Restore, A_Repair, A_OptimizeTables, A_RunQ, A_Query,
                          A_LoadSQL, A_SaveOptions})
    action->setEnabled(enabled);
}

// The engine's latest report, at most ten times a second however often it reports.
void TCorvelFm::ShowProgress() {
  const auto progress = gauge_.TakeFresh();
  if (!progress) return;
  if (!progress->database.empty()) SetStatus(progress->operation + ": " + progress->database);
  ProgressBar1->setValue(static_cast<int>(ShareDone(*progress) * ProgressBar1->maximum()));
  LbProgress->setText(ToQt(ProgressLine(*progress, std::chrono::steady_clock::now() - workStart_)));
}

void TCorvelFm::RefreshGrid() {
  // The grid only reads the query, but it walks the rows with the query's own cursor.
  gridModel_.Load(BkDataMod.Query());
  DBGrid1->resizeColumnsToContents();
}

}  // namespace sorvane
