// The main window TCorvelFm: connection, database list, maintenance commands and query console.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/DirectoryEdit.h"
#include "app/FileDialog.h"
#include "app/FileListBox.h"
#include "app/MonitorMemo.h"
#include "app/QueryTableModel.h"
#include "app/StartMode.h"
#include "app/WorkGauge.h"
#include "app/WorkStatus.h"
#include "engine/BkData.h"

namespace sorvane {

class TCorvelFm : public QMainWindow {
 public:
  // The window shows the data module's session and runs every command through it; every box
  // and dialog goes through `dialogs`; the engine reports its progress to `gauge` and is asked
  // to stop through it; the settings file, the manual and the install run's files lie in
  // `programFolder`.
  TCorvelFm(TBkDataMod& dataModule, IDialogs& dialogs, TWorkGauge& gauge, TStartMode startMode,
            std::string programFolder, QWidget* parent = nullptr);
  ~TCorvelFm() override;

  // Event handlers, by the names the layout binds them under.
  void FormShow();
  void Timer1Timer();
  void Button8Click();
  void BnPanel1Click();
  void ChkSingleClick();
  void BnStopClick();

  // Action handlers.
  void A_ConnectExecute();
  void A_DisconnectExecute();
  void A_BackupExecute();
  void A_RestoreExecute();
  void A_RepairExecute();
  void A_OptimizeTablesExecute();
  void A_RunQExecute();
  void A_QueryExecute();
  void A_LoadSQLExecute();
  void A_SaveOptionsExecute();
  void A_ShowMaintenanceExecute();
  void A_ShowActionsExecute();
  void A_ShowHelpExecute();
  void A_HelpContentExecute();
  void A_AboutExecute();

  // Operations of the window.
  void FillDatabaseList();
  bool ConnectServer();
  void DisconnectServer();
  void LoadSettings();
  void BackupChecked();
  void RestoreSelected();
  void RepairChecked();
  void OptimizeChecked();
  // True with the working folder of single-file backups in `folder`; false when declined.
  bool ChooseTempFolder(std::string& folder);
  void EnterInstallMode();
  void InstallDatabases();
  // The one-line status under the panels; it stays until the next command.
  void SetStatus(const std::string& text);
  // True while an engine call runs off the interface's thread.
  bool WorkRunning() const { return workRunning_; }

  // Left panel: connection.
  QFrame* Panel2;
  QLabel* Label3;
  QLineEdit* HostEd;
  QLabel* Label1;
  QLineEdit* UserEd;
  QLabel* Label2;
  QLineEdit* PwdEd;
  QPushButton* Button1;
  QPushButton* Button3;
  QLabel* LbName;
  QLabel* LbIP;
  // Left panel, lower part: databases and maintenance.
  QFrame* Panel3;
  QLabel* DBListBoxLb;
  QListWidget* DBListBox;
  QLabel* Label4;
  TDirectoryEdit* DirectoryEd;
  QCheckBox* ChkSingle;
  QPushButton* Button2;
  QPushButton* Button7;
  QPushButton* Button6;
  QPushButton* Button11;
  QPushButton* Button12;
  QPushButton* Button8;
  QPushButton* BnPanel1;
  // Right panel: the query console.
  QFrame* Panel1;
  QLabel* Label5;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button9;
  QPlainTextEdit* SqlEd;
  QLabel* Label6;
  QTableView* DBGrid1;
  QLabel* Label7;
  TMonitorMemo* Memo1;
  // Under both panels: the status of the last command and the progress of the work at hand.
  QFrame* Panel4;
  QLabel* LbStatus;
  QProgressBar* ProgressBar1;
  QPushButton* BnStop;
  QLabel* LbProgress;

  // Actions and menu.
  QAction* A_Connect;
  QAction* A_Disconnect;
  QAction* A_Backup;
  QAction* A_Restore;
  QAction* A_Repair;
  QAction* A_OptimizeTables;
  QAction* A_RunQ;
  QAction* A_Query;
  QAction* A_LoadSQL;
  QAction* A_SaveOptions;
  QAction* A_ShowMaintenance;
  QAction* A_ShowActions;
  QAction* A_ShowHelp;
  QAction* A_HelpContent;
  QAction* A_About;
  QMenu* Maintenance1;
  QMenu* Actions1;
  QMenu* Help1;

  // Components without a place on screen.
  TFileDialog OpenDialog1;
  TFileDialog SaveDialog1;
  TFileDialog OpenDialog2;
  TFileListBox FileListBox1;
  QTimer Timer1;
  // Shows the latest progress while work runs.
  QTimer ProgressTimer;

  // Window state.
  bool FInstallMode = false;
  bool FSingleBkFile = false;
  bool FProMode = false;
  std::string FDb1, FDb2, FDbFile1, FDbFile2, FSqlFile1, FSqlFile2;
  // The unattended backup ran and wrote its backup: the program's exit status says so.
  bool FAutoBackupWritten = false;

 protected:
  void showEvent(QShowEvent* event) override;
  // Closing while work runs stops the work first; the window closes once it has ended.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Building the window, one function per panel as its layout reads.
  void BuildPanel2();
  void BuildPanel3();
  void BuildPanel1();
  void BuildPanel4();
  // The status and progress run under every visible panel, as wide as they are.
  void LayOutPanel4();
  void BuildActions();
  void BuildMenu();
  void SetFocusOrder();
  QAction* NewAction(const char* name, const char* caption, const char* hint, void (TCorvelFm::*handler)());
  QPushButton* NewActionButton(QWidget* parent, const char* name, QAction* action, int left, int top, int width,
                               int height);

  // The window's size follows its visible panels.
  void FitToContent();
  // Runs a command to its end: a failure it lets through goes to the default error box; the
  // grid then shows what the engine's query holds, whatever the command did to it.
  void RunCommand(void (TCorvelFm::*command)());
  void RefreshGrid();
  // Runs one engine call off the interface's thread while the window answers, showing the
  // operation and database at work; the call is skipped, answering false, once the person asked
  // to stop. Controls that would start other work stay disabled until the command ends.
  bool Work(const std::string& operation, const std::string& db, const std::function<bool()>& call);
  // Ends the command's work: the controls come back, and a close asked meanwhile happens.
  void EndWork();
  void SetWorkControlsEnabled(bool enabled);
  // Repair or optimize of each checked database, with what the server said of its tables.
  void MaintainChecked(const std::string& operation, void (TBkDataMod::*maintain)(const std::string&));
  void ShowProgress();
  // The command's end for one database, from the engine's answer and the person's stop.
  TWorkOutcome::TEnd EndOf(bool done) const;
  std::vector<std::string> CheckedDatabases() const;
  // One item of the install run, with its message; a failure the engine lets through leaves.
  void InstallDatabase(const std::string& db, const std::string& archiveFile, const std::string& workFolder);
  void RunInstallScript(const std::string& scriptFile);

  TBkDataMod& BkDataMod;
  IDialogs& dialogs_;
  TWorkGauge& gauge_;
  bool workRunning_ = false;
  bool closeAfterWork_ = false;
  bool inCommand_ = false;
  bool callRunning_ = false;
  std::string statusText_;
  std::chrono::steady_clock::time_point workStart_;
  TStartMode startMode_;
  std::string programFolder_;
  std::string settingsPath_;
  TQueryTableModel gridModel_;
};

}  // namespace sorvane
