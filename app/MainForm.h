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
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <string>
#include <vector>

#include "app/Dialogs.h"
#include "app/DirectoryEdit.h"
#include "app/FileDialog.h"
#include "app/FileListBox.h"
#include "app/MonitorMemo.h"
#include "app/QueryTableModel.h"
#include "app/StartMode.h"
#include "engine/BkData.h"

namespace sorvane {

class TCorvelFm : public QMainWindow {
 public:
  // The window shows the data module's session and runs every command through it; every box
  // and dialog goes through `dialogs`; the settings file, the manual and the install run's files
  // lie in `programFolder`.
  TCorvelFm(TBkDataMod& dataModule, IDialogs& dialogs, TStartMode startMode, std::string programFolder,
            QWidget* parent = nullptr);
  ~TCorvelFm() override;

  // Event handlers, by the names the layout binds them under.
  void FormShow();
  void Timer1Timer();
  void Button8Click();
  void BnPanel1Click();
  void ChkSingleClick();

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

  // Window state.
  bool FInstallMode = false;
  bool FSingleBkFile = false;
  bool FProMode = false;
  std::string FDb1, FDb2, FDbFile1, FDbFile2, FSqlFile1, FSqlFile2;
  // The unattended backup ran and wrote its backup: the program's exit status says so.
  bool FAutoBackupWritten = false;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Building the window, one function per panel as its layout reads.
  void BuildPanel2();
  void BuildPanel3();
  void BuildPanel1();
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
  std::vector<std::string> CheckedDatabases() const;
  // One item of the install run, with its message; a failure the engine lets through leaves.
  void InstallDatabase(const std::string& db, const std::string& archiveFile, const std::string& workFolder);
  void RunInstallScript(const std::string& scriptFile);

  TBkDataMod& BkDataMod;
  IDialogs& dialogs_;
  TStartMode startMode_;
  std::string programFolder_;
  std::string settingsPath_;
  TQueryTableModel gridModel_;
};

}  // namespace sorvane
