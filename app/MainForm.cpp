// The main window's start, connection, panel toggle, close and settings commands.
#include "app/MainForm.h"

#include <QShowEvent>

#include "app/DefaultErrorBox.h"
#include "app/LabelPlacement.h"
#include "app/MachineIdentity.h"
#include "app/QtText.h"
#include "app/SessionSettings.h"
#include "app/UnattendedBackup.h"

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
  const bool connected = BkDataMod.Connect();
  if (connected) FillDatabaseList();
  return connected;
}

void TCorvelFm::FillDatabaseList() {
  DBListBox->clear();
  for (const std::string& name : BkDataMod.GetDatabaseList()) {
    auto* item = new QListWidgetItem(ToQt(name), DBListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TCorvelFm::DisconnectServer() {
  BkDataMod.Disconnect();
  DBListBox->clear();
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
  Timer1.stop();
  RunGuarded(dialogs_, [this] { FAutoBackupWritten = RunUnattendedBackup(BkDataMod, FSingleBkFile); });
  close();
}

void TCorvelFm::Button8Click() { close(); }

void TCorvelFm::ChkSingleClick() { FSingleBkFile = ChkSingle->isChecked(); }

// The top-level menu entries only open their menus.
void TCorvelFm::A_ShowMaintenanceExecute() {}
void TCorvelFm::A_ShowActionsExecute() {}
void TCorvelFm::A_ShowHelpExecute() {}

void TCorvelFm::RunCommand(void (TCorvelFm::*command)()) {
  RunGuarded(dialogs_, [this, command] { (this->*command)(); });
  RefreshGrid();
}

void TCorvelFm::RefreshGrid() {
  // The grid only reads the query, but it walks the rows with the query's own cursor.
  gridModel_.Load(BkDataMod.Query());
  DBGrid1->resizeColumnsToContents();
}

}  // namespace sorvane
