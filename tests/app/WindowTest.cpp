// The main window without a server: layout, actions, panel toggle, machine identity, the
// working folder question, and the commands' paths that end before the engine is called.
#include <QMenuBar>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/DefaultErrorBox.h"
#include "app/FormAbout.h"
#include "app/FileListBox.h"
#include "app/ProgramPaths.h"
#include "app/QtDialogs.h"
#include "app/StartMode.h"
#include "support/FileUtils.h"
#include "support/MachineIdentity.h"
#include "tests/TestFiles.h"
#include "tests/app/WindowRig.h"

using namespace sorvane;

namespace {

// The values that StartsWideWithPromodeAndTheSavedValues and SaveSettingsIsReadAtTheNextStart store.
void CompareSavedValues(const TCorvelFm& w) {
  QCOMPARE(w.HostEd->text(), QStringLiteral("db.example"));
  QCOMPARE(w.UserEd->text(), QStringLiteral("admin"));
  QCOMPARE(w.DirectoryEd->text(), QStringLiteral("/srv/b"));
  // Both the check box and the window's own FSingleBkFile field are checked, because they hold the
  // single-file setting separately.
  QVERIFY(w.ChkSingle->isChecked());
  QVERIFY(w.FSingleBkFile);
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private:
  // Holds the settings file and serves as the program folder of every window the tests build.
  QTemporaryDir folder_;
  // Reset in cleanup so each test gets a new window and new scripted dialogs.
  std::unique_ptr<TWindowRig> rig_;

  std::string Folder() const { return folder_.path().toStdString(); }
  std::string SettingsPath() const { return folder_.filePath("sorvane.ini").toStdString(); }

  // A window shown with the settings file as it stands.
  TWindowRig& Start() {
    // Building the rig reads sorvane.ini from Folder(), so any file written before Start is what
    // the window shows.
    rig_ = std::make_unique<TWindowRig>(Folder());
    rig_->CorvelFm.show();
    return *rig_;
  }

  template <class T>
  T* Control(const char* name) {
    // findChild searches the whole widget tree by object name; qFatal stops the run instead of
    // letting a missing control be used through a null pointer.
    T* control = rig_->CorvelFm.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
  }

 private slots:
  void init() { std::filesystem::remove(SettingsPath()); }
  void cleanup() { rig_.reset(); }

  // Only the first argument counts, its case is ignored and it must be exactly one letter:
  // install, -i and a mode letter in second place all give Interactive.
  void StartModeFollowsTheFirstArgumentOnly_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::newRow("none") << QStringList{} << int(TStartMode::Interactive);
    QTest::newRow("i") << QStringList{"i"} << int(TStartMode::Install);
    QTest::newRow("I") << QStringList{"I"} << int(TStartMode::Install);
    QTest::newRow("a") << QStringList{"a"} << int(TStartMode::Unattended);
    QTest::newRow("A then more") << QStringList{"A", "i"} << int(TStartMode::Unattended);
    QTest::newRow("word beginning with i") << QStringList{"install"} << int(TStartMode::Interactive);
    QTest::newRow("dash i") << QStringList{"-i"} << int(TStartMode::Interactive);
    QTest::newRow("second argument") << QStringList{"x", "a"} << int(TStartMode::Interactive);
  }
  void StartModeFollowsTheFirstArgumentOnly() {
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    std::vector<std::string> list;
    for (const QString& argument : arguments) list.push_back(argument.toStdString());
    QCOMPARE(int(StartModeOf(list)), mode);
  }

  // The rows add a period only after a letter, a digit or a slash; text ending in a period, an
  // exclamation mark or a closing parenthesis, and empty text, stay as they are.
  void DefaultErrorTextAddsAPeriodAfterHighCharacters_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Table missing" << "Table missing.";
    QTest::newRow("digit") << "error 1064" << "error 1064.";
    QTest::newRow("slash") << "/tmp/" << "/tmp/.";
    QTest::newRow("period") << "Done." << "Done.";
    QTest::newRow("exclamation") << "Stop!" << "Stop!";
    QTest::newRow("closing parenthesis") << "(x)" << "(x)";
    QTest::newRow("empty") << "" << "";
  }
  void DefaultErrorTextAddsAPeriodAfterHighCharacters() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(DefaultErrorText(message.toStdString())), shown);
  }

  void DefaultExtensionIsAddedToABareName_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("fileName");
    // The extension is added only when the last path part has no dot; the dot in the folder /b.d
    // does not count.
    QTest::newRow("bare") << "/b/shop" << "/b/shop.zip";
    QTest::newRow("own extension") << "/b/shop.bak" << "/b/shop.bak";
    QTest::newRow("dot in the folder only") << "/b.d/shop" << "/b.d/shop.zip";
  }
  void DefaultExtensionIsAddedToABareName() {
    QFETCH(QString, chosen);
    QFETCH(QString, fileName);
    QCOMPARE(QString::fromStdString(WithDefaultExtension(chosen.toStdString(), "zip")), fileName);
  }

  // Only regular files ending in .frm, in either case, are listed here: the folder sub.frm and the
  // .MYD and .sql files are left out, and case is ignored when sorting, so Items comes between
  // alpha and orders.
  void FileListBoxListsTableFilesSortedWithoutRegardToCase() {
    const std::string dir = folder_.filePath("backup").toStdString();
    std::filesystem::create_directories(dir + "/sub.frm");
    for (const char* name : {"orders.frm", "Items.frm", "zeta.FRM", "orders.MYD", "alpha.frm", "notes.sql"})
      WriteText(dir + "/" + name, "x");
    TFileListBox list;
    list.SetDirectory(dir);
    QCOMPARE(list.Items(), (std::vector<std::string>{"alpha.frm", "Items.frm", "orders.frm", "zeta.FRM"}));

    try {
      list.SetDirectory(dir + "/missing");
      QFAIL("a missing folder was listed");
    } catch (const std::exception& failure) {
      QCOMPARE(std::string(failure.what()), "The folder " + dir + "/missing does not exist");
    }
    // The failed SetDirectory leaves the earlier list of four in place.
    QCOMPARE(list.Items().size(), std::size_t(4));

    // A newer server's backup holds definition files and data files instead.
    const std::string exported = folder_.filePath("exported").toStdString();
    std::filesystem::create_directories(exported);
    for (const char* name : {"orders.sql", "orders.txt", "Items.sql", "Items.txt"}) WriteText(exported + "/" + name, "x");
    // A folder with no .frm files lists its .sql files instead and leaves out the .txt data files.
    list.SetDirectory(exported);
    QCOMPARE(list.Items(), (std::vector<std::string>{"Items.sql", "orders.sql"}));
  }

  void StartsNarrowWithoutPromode() {
    TWindowRig& rig = Start();
    TCorvelFm& w = rig.CorvelFm;
    QCOMPARE(w.windowTitle(), QStringLiteral("Sorvane"));
    // 496 is the left panel's 434 plus the status panel's 62 below it; the minimum size equals the
    // maximum, so the size is fixed.
    QCOMPARE(w.centralWidget()->size(), QSize(208, 496));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.Panel1->isHidden());
    QCOMPARE(w.BnPanel1->text(), QStringLiteral(">>"));
    QCOMPARE(w.HostEd->text(), QStringLiteral("localhost"));
    QCOMPARE(w.UserEd->text(), QStringLiteral("root"));
    QCOMPARE(w.PwdEd->text(), QString());
    QCOMPARE(w.DirectoryEd->text().toStdString(), DefaultBackupFolder());
    QVERIFY(!w.ChkSingle->isChecked());
    QVERIFY(!w.FSingleBkFile);
    QVERIFY(!w.Timer1.isActive());
    QCOMPARE(w.LbName->text().toStdString(), LocalComputerName());
    QCOMPARE(w.LbIP->text().toStdString(), LocalIpAddress(""));
    // The address label is placed so that its right edge stays at 202 whatever the length of the
    // address.
    QCOMPARE(w.LbIP->x() + w.LbIP->width(), 202);
    QVERIFY(rig.dialogs.shown.empty());
  }

  void StartsWideWithPromodeAndTheSavedValues() {
    WriteText(SettingsPath(), "[General]\nPromode=1\nhost=db.example\nlogin=admin\nsavepath=/srv/b\nSingleBkFile=1\n");
    TCorvelFm& w = Start().CorvelFm;
    // 632 is the left panel's 208 plus the console panel's 424, which starts at x 208.
    QCOMPARE(w.centralWidget()->size(), QSize(632, 496));
    QVERIFY(!w.Panel1->isHidden());
    QCOMPARE(w.BnPanel1->text(), QStringLiteral("<<"));
    CompareSavedValues(w);
  }

  void LongHostComesBackAsTheSessionHoldsIt() {
    WriteText(SettingsPath(), "[General]\nhost=" + std::string(300, 'h') + "\n");
    // The settings reader keeps all 300 characters, since its limit is 2047, but the host box gets
    // only 255.
    QCOMPARE(Start().CorvelFm.HostEd->text(), QString(255, QLatin1Char('h')));
  }

  void PanelToggleShowsAndHidesTheConsole() {
    TCorvelFm& w = Start().CorvelFm;
    // Each click switches between the two widths and the two arrow captions; the second click must
    // bring back the narrow layout exactly.
    w.BnPanel1->click();
    QCOMPARE(w.centralWidget()->size(), QSize(632, 496));
    QCOMPARE(w.BnPanel1->text(), QStringLiteral("<<"));
    QVERIFY(w.Panel1->isVisible());
    w.BnPanel1->click();
    QCOMPARE(w.centralWidget()->size(), QSize(208, 496));
    QCOMPARE(w.BnPanel1->text(), QStringLiteral(">>"));
    QVERIFY(w.Panel1->isHidden());
  }

  void ControlsStandAtTheirDesignedPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    // Width and height 0: the label sizes itself; width -1: its right edge is at left.
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    const auto row = [](const char* name, const char* parent, QRect geometry, const char* caption) {
      // Each row's data tag is the control's object name, so a failure names the control.
      QTest::newRow(name) << QString(name) << QString(parent) << geometry << QString(caption);
    };
    row("Panel2", "", QRect(0, 0, 208, 434), "");
    row("Label3", "Panel2", QRect(54, 13, -1, 0), "Host:");
    row("HostEd", "Panel2", QRect(56, 9, 121, 21), "localhost");
    row("Label1", "Panel2", QRect(54, 35, -1, 0), "Login:");
    row("UserEd", "Panel2", QRect(56, 31, 121, 21), "root");
    row("Label2", "Panel2", QRect(54, 57, -1, 0), "Password:");
    row("PwdEd", "Panel2", QRect(56, 53, 121, 21), "");
    row("Button1", "Panel2", QRect(8, 78, 70, 25), "Connect");
    row("Button3", "Panel2", QRect(80, 78, 70, 25), "Disconnect");
    // nullptr gives a null caption, which skips the text check for controls whose text depends on
    // the machine or that have no text.
    row("LbName", "Panel2", QRect(8, 105, 0, 0), nullptr);
    row("Panel3", "Panel2", QRect(1, 128, 206, 305), "");
    row("DBListBoxLb", "Panel3", QRect(5, 0, 0, 0), "Database list:");
    row("DBListBox", "Panel3", QRect(5, 16, 188, 141), "");
    row("Label4", "Panel3", QRect(5, 160, 0, 0), "Backup to / Restore from:");
    row("DirectoryEd", "Panel3", QRect(5, 176, 189, 21), nullptr);
    row("ChkSingle", "Panel3", QRect(12, 200, 173, 17), "Single backup file");
    row("Button2", "Panel3", QRect(6, 219, 80, 25), "Backup");
    row("Button7", "Panel3", QRect(89, 219, 80, 25), "Restore");
    row("Button6", "Panel3", QRect(6, 247, 80, 25), "Repair");
    row("Button11", "Panel3", QRect(89, 247, 80, 25), "Optimize");
    row("Button12", "Panel3", QRect(6, 275, 80, 25), "Save settings");
    row("Button8", "Panel3", QRect(89, 275, 80, 25), "Close");
    row("BnPanel1", "Panel3", QRect(171, 275, 25, 25), ">>");
    row("Panel1", "", QRect(208, 0, 424, 434), "");
    row("Label5", "Panel1", QRect(12, 16, 0, 0), "SQL");
    row("Button4", "Panel1", QRect(92, 4, 75, 25), "Execute");
    row("Button5", "Panel1", QRect(172, 4, 75, 25), "Query");
    row("Button9", "Panel1", QRect(312, 4, 103, 25), "Run script file");
    row("SqlEd", "Panel1", QRect(8, 32, 416, 89), "");
    row("Label6", "Panel1", QRect(12, 124, 0, 0), "Result");
    row("DBGrid1", "Panel1", QRect(8, 140, 416, 125), nullptr);
    row("Label7", "Panel1", QRect(12, 272, 0, 0), "SQL monitor");
    row("Memo1", "Panel1", QRect(8, 288, 416, 137), "");
    // Under the panels, as wide as the left one while the console is hidden.
    row("Panel4", "", QRect(0, 434, 208, 62), "");
    row("LbStatus", "Panel4", QRect(6, 4, 196, 16), "");
    row("ProgressBar1", "Panel4", QRect(6, 22, 136, 18), nullptr);
    row("BnStop", "Panel4", QRect(148, 20, 54, 21), "Stop");
    row("LbProgress", "Panel4", QRect(6, 42, 196, 16), "");
  }
  void ControlsStandAtTheirDesignedPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    Start();
    // toLatin1 is enough because every object name in these rows is plain ASCII.
    QWidget* control = Control<QWidget>(name.toLatin1().constData());
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // Right-aligned labels are checked by their right edge and top, self-sizing ones by position
    // only, and all others by full geometry.
    if (geometry.width() == -1) {
      QCOMPARE(QPoint(control->x() + control->width(), control->y()), geometry.topLeft());
    } else if (geometry.width() == 0) {
      QCOMPARE(control->pos(), geometry.topLeft());
    } else {
      QCOMPARE(control->geometry(), geometry);
    }
    // Null, not empty, skips the check: an empty caption still requires the control to show no
    // text.
    if (caption.isNull()) return;
    QString text;
    // Label, button, line edit and plain text edit are separate Qt classes, so at most one cast
    // succeeds and that one supplies the text.
    if (auto* label = qobject_cast<QLabel*>(control)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) text = edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) text = memo->toPlainText();
    QCOMPARE(text, caption);
  }

  void ActionsCarryTheirCaptionsAndHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("button");
    QTest::newRow("A_Connect") << "A_Connect" << "Connect" << "" << "Button1";
    QTest::newRow("A_Disconnect") << "A_Disconnect" << "Disconnect" << "" << "Button3";
    // The hint has a CR LF line break inside it, and both tips are compared with it byte for byte.
    QTest::newRow("A_Backup") << "A_Backup" << "Backup"
                              << "Backup checked databases into sub-folders of the folder,\r\n"
                                 "the program will create the sub-folders."
                              << "Button2";
    QTest::newRow("A_Restore") << "A_Restore" << "Restore" << "Restore the checked database from a folder"
                               << "Button7";
    QTest::newRow("A_Repair") << "A_Repair" << "Repair" << "Repair checked databases" << "Button6";
    QTest::newRow("A_OptimizeTables") << "A_OptimizeTables" << "Optimize" << "Optimize tables of checked databases"
                                      << "Button11";
    QTest::newRow("A_RunQ") << "A_RunQ" << "Execute" << "" << "Button4";
    QTest::newRow("A_Query") << "A_Query" << "Query" << "" << "Button5";
    QTest::newRow("A_LoadSQL") << "A_LoadSQL" << "Run script file" << "" << "Button9";
    QTest::newRow("A_SaveOptions") << "A_SaveOptions" << "Save settings" << "" << "Button12";
    QTest::newRow("A_ShowMaintenance") << "A_ShowMaintenance" << "Maintenance" << "" << "";
    QTest::newRow("A_ShowActions") << "A_ShowActions" << "Actions" << "" << "";
    QTest::newRow("A_ShowHelp") << "A_ShowHelp" << "Help" << "" << "";
    QTest::newRow("A_HelpContent") << "A_HelpContent" << "Content" << "" << "";
    QTest::newRow("A_About") << "A_About" << "About" << "" << "";
  }
  void ActionsCarryTheirCaptionsAndHints() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(QString, button);
    Start();
    auto* action = rig_->CorvelFm.findChild<QAction*>(name);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    QCOMPARE(action->text(), caption);
    if (!hint.isEmpty()) {
      QCOMPARE(action->toolTip(), hint);
      QCOMPARE(action->statusTip(), hint);
    }
    // Actions that appear only in menus have no button, so the check ends here.
    if (button.isEmpty()) return;
    auto* pushButton = Control<QPushButton>(button.toLatin1().constData());
    QCOMPARE(pushButton->text(), caption);
    // Only a hinted action's button has a tool tip: none falls back to the caption.
    QCOMPARE(pushButton->toolTip(), hint);
  }

  void LoginCaptionsStayInsideThePanel() {
    TCorvelFm& w = Start().CorvelFm;
    for (QLabel* caption : {w.Label3, w.Label1, w.Label2}) {
      QVERIFY2(caption->x() >= 6, qPrintable(caption->text()));
      // All three captions end at x 54, two pixels left of the boxes at x 56, and none may start
      // left of x 6 however wide the font makes them.
      QCOMPARE(caption->x() + caption->width(), 54);
    }
  }

  void EnterInThePasswordBoxConnects() {
    TCorvelFm& w = Start().CorvelFm;
    QSignalSpy connects(w.A_Connect, &QAction::triggered);
    QTest::keyClick(w.PwdEd, Qt::Key_Return);
    // Exactly one trigger: the key must start one connect, not two.
    QCOMPARE(connects.count(), 1);
  }

  void MenuBarHoldsTheActionsInOrder() {
    TCorvelFm& w = Start().CorvelFm;
    QStringList bar;
    // Each top entry becomes title, colon, then its entries, so one comparison covers both the
    // order of the menus and the order of their items.
    for (QAction* top : w.menuBar()->actions()) {
      QStringList entries;
      for (QAction* entry : top->menu()->actions()) entries << entry->text();
      bar << top->text() + ": " + entries.join(", ");
    }
    QCOMPARE(bar, (QStringList{"Maintenance: Backup, Restore, Repair, Optimize", "Actions: Save settings",
                               "Help: Content, About"}));
  }

  void FocusGoesInTheDesignedOrder() {
    TCorvelFm& w = Start().CorvelFm;
    w.BnPanel1->click();
    // DirectoryEd enters the chain through its inner line edit, not through the combined widget.
    const QList<QWidget*> expected = {w.Memo1,    w.Button4,  w.DBGrid1,  w.Button5,     w.Button9, w.SqlEd,
                                      w.UserEd,   w.HostEd,   w.PwdEd,    w.Button1,     w.Button3, w.DBListBox,
                                      w.DirectoryEd->Edit(), w.Button2, w.Button7, w.Button6, w.Button11,
                                      w.Button8,  w.BnPanel1, w.ChkSingle, w.Button12};
    QList<QWidget*> chain;
    // The walk starts at Memo1 and goes once round the chain, keeping listed widgets in the order
    // it first meets them and skipping labels and panels in between.
    QWidget* widget = w.Memo1;
    do {
      if (expected.contains(widget) && !chain.contains(widget)) chain << widget;
      widget = widget->nextInFocusChain();
    } while (widget != w.Memo1);
    QCOMPARE(chain, expected);
  }

  void LocalHostNeedsNoQuestion() {
    TWindowRig& rig = Start();
    // The host is matched without regard to case, so LOCALHOST counts as local and the system
    // temporary folder is used without a question.
    rig.BkDataMod.SetHost("LOCALHOST");
    std::string folder;
    QVERIFY(rig.CorvelFm.ChooseTempFolder(folder));
    QCOMPARE(folder, SystemTempFolder() + "/tempvideodata");
    QVERIFY(rig.dialogs.shown.empty());
  }

  void RemoteHostAsksForASharedFolder_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QVariant>("answer");  // invalid: the box is cancelled
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("folder");
    const QString temp = QString::fromStdString(SystemTempFolder());
    // No stops at the first box. An emptied answer also counts as declining. A cancelled input
    // keeps the proposed system temporary folder. A trailing separator is not doubled.
    QTest::newRow("declined") << false << QVariant() << false << "";
    QTest::newRow("folder") << true << QVariant("/mnt/share") << true << "/mnt/share/tempvideodata";
    QTest::newRow("folder with separator") << true << QVariant("/mnt/share/") << true << "/mnt/share/tempvideodata";
    QTest::newRow("cancelled: the proposal") << true << QVariant() << true << temp + "/tempvideodata";
    QTest::newRow("emptied: declined") << true << QVariant("") << false << "";
  }
  void RemoteHostAsksForASharedFolder() {
    QFETCH(bool, yes);
    QFETCH(QVariant, answer);
    QFETCH(bool, chosen);
    QFETCH(QString, folder);
    TWindowRig& rig = Start();
    rig.BkDataMod.SetHost("127.0.0.1");
    rig.BkDataMod.SetDataFiles("server");  // the server writes the files where it can reach them
    rig.dialogs.confirmAnswers = {yes};
    // The answers are used in order: first the confirmation, then the input box.
    rig.dialogs.inputAnswers = {answer.isValid() ? std::optional(answer.toString().toStdString()) : std::nullopt};
    std::string workFolder;
    QCOMPARE(rig.CorvelFm.ChooseTempFolder(workFolder), chosen);
    if (chosen) QCOMPARE(QString::fromStdString(workFolder), folder);

    const auto& shown = rig.dialogs.shown;
    QCOMPARE(shown.front().kind, std::string("Confirm"));
    QCOMPARE(shown.front().text,
             std::string("The remote SQL server need to access a shared folder. \r\nPlease make sure you have the "
                         "folder shared by the remote computer. Do you want to continue?"));
    // A No ends the choice before the input box, so only the confirmation is recorded.
    QCOMPARE(shown.size(), std::size_t(yes ? 2 : 1));
    if (!yes) return;
    QCOMPARE(shown[1].kind, std::string("input box"));
    QCOMPARE(shown[1].title, std::string("Shared folder"));
    QCOMPARE(shown[1].prompt, std::string());
    // The input box offers the system temporary folder as its starting text.
    QCOMPARE(shown[1].text, SystemTempFolder());
  }

  void SingleFileBackupToRemoteHostDeclinedSavesNothing() {
    TWindowRig& rig = Start();
    rig.CorvelFm.HostEd->setText("db.example");
    rig.BkDataMod.SetHost("db.example");
    rig.BkDataMod.SetDataFiles("server");
    rig.ListDatabases({"shop", "stock"});
    rig.Check({"shop", "stock"});
    rig.CorvelFm.ChkSingle->setChecked(true);
    rig.dialogs.confirmAnswers = {false};
    rig.CorvelFm.A_Backup->trigger();
    // With a remote host, server-side data files and two databases ticked, the shared-folder
    // question is the only box; a No ends the backup there.
    QCOMPARE(rig.dialogs.shown.size(), std::size_t(1));
    QCOMPARE(rig.dialogs.shown.front().kind, std::string("Confirm"));
  }

  void SingleFileRestoreChoosesTheArchiveBeforeTheQuestion() {
    TWindowRig& rig = Start();
    rig.BkDataMod.SetHost("db.example");
    rig.BkDataMod.SetDataFiles("server");
    rig.ListDatabases({"shop"});
    rig.Check({"shop"});
    rig.CorvelFm.ChkSingle->setChecked(true);
    rig.dialogs.fileAnswers = {"/b/shop"};
    rig.dialogs.confirmAnswers = {false};
    rig.CorvelFm.A_Restore->trigger();
    // In single-file mode the archive is chosen before the shared-folder question; after a No the
    // chosen name /b/shop is still kept with zip added, as /b/shop.zip.
    QCOMPARE(rig.dialogs.shown.size(), std::size_t(2));
    const TShownDialog& open = rig.dialogs.shown[0];
    QCOMPARE(open.kind, std::string("file"));
    QCOMPARE(open.title, std::string());
    QVERIFY(open.file.purpose == TFileDialogSettings::TPurpose::Open);
    QCOMPARE(open.file.defaultExt, std::string("zip"));
    QCOMPARE(open.file.filters.size(), std::size_t(1));
    QCOMPARE(open.file.filters[0].caption, std::string("Compressed DB (*.zip)"));
    QCOMPARE(open.file.filters[0].pattern, std::string("*.zip"));
    QCOMPARE(rig.dialogs.shown[1].kind, std::string("Confirm"));
    QCOMPARE(rig.CorvelFm.OpenDialog1.FileName(), std::string("/b/shop.zip"));
  }

  void RestoreWithBlankNameDoesNothing() {
    TWindowRig& rig = Start();
    rig.ListDatabases({"shop"});
    rig.dialogs.inputAnswers = {std::string(" \t ")};
    rig.CorvelFm.A_Restore->trigger();
    // Spaces and a tab count as a blank name, so the restore stops after the name query with
    // nothing else asked.
    QCOMPARE(rig.dialogs.shown.size(), std::size_t(1));
    const TShownDialog& query = rig.dialogs.shown.front();
    QCOMPARE(query.kind, std::string("input query"));
    QCOMPARE(query.title, std::string("Input database name"));
    QCOMPARE(query.prompt, std::string());
    QCOMPARE(query.text, std::string());
  }

  void FolderRestoreFromMissingFolderStopsAtTheErrorBox() {
    TWindowRig& rig = Start();
    const std::string missing = folder_.filePath("missing").toStdString();
    rig.CorvelFm.DirectoryEd->setText(QString::fromStdString(missing));
    rig.ListDatabases({"shop"});
    rig.Check({"shop"});
    rig.CorvelFm.A_Restore->trigger();
    QCOMPARE(rig.dialogs.shown.size(), std::size_t(1));
    QCOMPARE(rig.dialogs.shown.front().kind, std::string("application error"));
    // Without single-file mode the restore reads the folder box; the missing folder's message ends
    // in a letter, so the error box adds a period.
    QCOMPARE(rig.dialogs.shown.front().text, "The folder " + missing + " does not exist.");
  }

  void RunScriptFileCancelledRunsNothing() {
    TWindowRig& rig = Start();
    rig.CorvelFm.A_LoadSQL->trigger();
    // With no file answer queued, the open dialog is the only box shown and the monitor stays
    // empty.
    QCOMPARE(rig.dialogs.shown.size(), std::size_t(1));
    const TFileDialogSettings& dialog = rig.dialogs.shown.front().file;
    QCOMPARE(dialog.defaultExt, std::string("sql"));
    QCOMPARE(dialog.filters.size(), std::size_t(3));
    QCOMPARE(dialog.filters[0].caption + dialog.filters[0].pattern, std::string("SQL script (*.sql)*.sql"));
    QCOMPARE(dialog.filters[1].caption + dialog.filters[1].pattern, std::string("Text (*.txt)*.txt"));
    // The caption of the last filter is just All, with no pattern in brackets.
    QCOMPARE(dialog.filters[2].caption + dialog.filters[2].pattern, std::string("All*.*"));
    QCOMPARE(rig.CorvelFm.Memo1->toPlainText(), QString());
  }

  void BrowseButtonPutsTheChosenFolderIntoTheBox() {
    TWindowRig& rig = Start();
    rig.CorvelFm.DirectoryEd->setText("/srv/start");
    rig.dialogs.folderAnswers = {std::string("/srv/chosen")};
    rig.CorvelFm.DirectoryEd->Browse();
    // Browse opens the folder dialog at the box's current text and then writes the chosen folder
    // back into the box.
    QCOMPARE(rig.dialogs.shown.front().text, std::string("/srv/start"));
    QCOMPARE(rig.CorvelFm.DirectoryEd->text(), QStringLiteral("/srv/chosen"));
  }

  void SaveSettingsIsReadAtTheNextStart() {
    TWindowRig& first = Start();
    first.CorvelFm.HostEd->setText("db.example");
    first.CorvelFm.UserEd->setText("admin");
    first.CorvelFm.DirectoryEd->setText("/srv/b");
    first.CorvelFm.ChkSingle->setChecked(true);
    first.CorvelFm.A_SaveOptions->trigger();
    QVERIFY(first.dialogs.shown.empty());
    QCOMPARE(first.BkDataMod.GetHost(), std::string("localhost"));  // saving changes nothing in memory

    // The second Start replaces rig_, which destroys the first window, and the new window reads
    // the file the first one saved.
    CompareSavedValues(Start().CorvelFm);
  }

  void SaveSettingsFailureReachesTheErrorBox() {
    const std::string path = folder_.filePath("missing/sorvane.ini").toStdString();
    // The program folder does not exist, so the save fails; the error box shows WriteSettings'
    // message with a period added, and the window stays open.
    rig_ = std::make_unique<TWindowRig>(folder_.filePath("missing").toStdString());
    rig_->CorvelFm.show();
    rig_->CorvelFm.A_SaveOptions->trigger();
    QCOMPARE(rig_->dialogs.shown.size(), std::size_t(1));
    QCOMPARE(rig_->dialogs.shown.front().kind, std::string("application error"));
    QCOMPARE(rig_->dialogs.shown.front().text, "Unable to write to " + path + ".");
    QVERIFY(rig_->CorvelFm.isVisible());
  }

  void InstallModeShowsTheLoginAreaAloneAndNoMenu() {
    WriteText(SettingsPath(), "[General]\nPromode=1\nhost=db.example\n");
    rig_ = std::make_unique<TWindowRig>(Folder(), TStartMode::Install);
    TCorvelFm& w = rig_->CorvelFm;
    w.EnterInstallMode();
    // The first box comes before the window shows.
    QCOMPARE(rig_->dialogs.shown.size(), std::size_t(1));
    QCOMPARE(rig_->dialogs.shown[0].kind, std::string("Information"));
    QCOMPARE(rig_->dialogs.shown[0].text, std::string("You need to connect the SQL server to install the databases."));
    w.show();
    QVERIFY(w.FInstallMode);
    QCOMPARE(w.centralWidget()->size(), QSize(208, 182));
    QVERIFY(w.Panel1->isHidden());  // Promode does not bring the console back
    QVERIFY(w.Panel3->isHidden());
    QVERIFY(w.Button1->isVisible() && w.Button3->isVisible() && w.PwdEd->isVisible());
    // The menus stay in the bar, but each top entry is hidden.
    for (QAction* top : w.menuBar()->actions()) QVERIFY2(!top->isVisible(), qPrintable(top->text()));
    QCOMPARE(w.HostEd->text(), QStringLiteral("db.example"));
    QVERIFY(!w.Timer1.isActive());
    // Showing the window asks nothing more, so the one information box is still the only one.
    QCOMPARE(rig_->dialogs.shown.size(), std::size_t(1));
  }

  void InstallFilesLieInTheProgramsFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("path");
    QTest::newRow("leading separator") << "/opt/sorvane" << "/data/shop.zip" << "/opt/sorvane/data/shop.zip";
    QTest::newRow("no leading separator") << "/opt/sorvane" << "data/shop.zip" << "/opt/sorvane/data/shop.zip";
    // The value is joined to the program folder with one separator whether or not it starts with
    // one; for the folder / the result is the value itself.
    QTest::newRow("root folder") << "/" << "/shop.zip" << "/shop.zip";
  }
  void InstallFilesLieInTheProgramsFolder() {
    QFETCH(QString, folder);
    QFETCH(QString, value);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(InstallFilePath(folder.toStdString(), value.toStdString())), path);
  }

  void ContentAsksTheDesktopToOpenTheManualBesideTheProgram() {
    TWindowRig& rig = Start();
    rig.CorvelFm.A_HelpContent->trigger();  // there is no manual in this folder
    // The manual's path goes to the desktop even though the file is absent, and no error box
    // appears.
    QCOMPARE(rig.dialogs.shellOpened, std::vector<std::string>{Folder() + "/sorvane.chm"});
    QVERIFY(rig.dialogs.shown.empty());
    rig.CorvelFm.BnPanel1->click();  // the window goes on answering
    QVERIFY(rig.CorvelFm.Panel1->isVisible());
  }

  void InputBoxesAreWideEnoughForTheirTitles() {
    for (const char* title : {"Input database name", "Shared folder"}) {
      int width = 0;
      int titleWidth = 0;
      // The single shot runs once the input box's own event loop is running; it measures the box
      // and closes it with Escape, and if no modal box is active both widths stay 0 and the check
      // below fails.
      QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        width = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        QTest::keyClick(box, Qt::Key_Escape);
      });
      // The real Qt dialogs are used here, not the scripted ones, because their width is what is
      // tested.
      TQtDialogs dialogs;
      dialogs.InputBox(title, "Name:", "");
      QVERIFY2(titleWidth > 0, title);
      // Room beside the title for the title bar's icon and buttons.
      QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 %2").arg(width).arg(titleWidth)));
    }
  }

  void ContentOpensTheHtmlManualWhereNoProgramTakesTheCompiledOne() {
    TWindowRig& rig = Start();
    // The scripted shell refuses names ending in .chm, so the window tries help/index.html beside
    // the program next.
    rig.dialogs.shellRefusesEnding = ".chm";
    rig.CorvelFm.A_HelpContent->trigger();
    QCOMPARE(rig.dialogs.shellOpened,
             (std::vector<std::string>{Folder() + "/sorvane.chm", Folder() + "/help/index.html"}));
    QVERIFY(rig.dialogs.shown.empty());
  }

  void AboutBoxShowsItsDesignAndClosesOnEscape() {
    TWindowRig& rig = Start();
    TFmAbout* seen = nullptr;
    QTimer::singleShot(0, [&] {
      // The checks run inside the About box's modal loop, after the action has opened it.
      seen = dynamic_cast<TFmAbout*>(QApplication::activeModalWidget());
      if (!seen) return;
      // Escape comes after the checks, also when one of them fails.
      QTimer::singleShot(0, seen, [box = seen] { QTest::keyClick(box, Qt::Key_Escape); });
      QCOMPARE(seen->windowTitle(), QStringLiteral("About"));
      QCOMPARE(seen->size(), QSize(282, 172));
      QVERIFY(seen->minimumSize() == seen->maximumSize());
      QCOMPARE(seen->palette().color(QPalette::Window), QColor(192, 220, 192));
      QCOMPARE(seen->LbName->text(), QStringLiteral("Sorvane"));
      QCOMPARE(seen->LbVersion->text(), QStringLiteral("Version 1.1"));
      QCOMPARE(seen->LbCopyright->text(), QString::fromUtf8(kCopyrightNotice));
      QCOMPARE(seen->LbCopyright->x() + seen->LbCopyright->width(), 221);
      for (const QLabel* label : {seen->LbName, seen->LbVersion, seen->LbCopyright, seen->LbWeb})
        QVERIFY2(seen->rect().contains(label->geometry()), qPrintable(label->objectName()));
      QCOMPARE(seen->LbWeb->cursor().shape(), Qt::PointingHandCursor);
      QVERIFY(seen->LbWeb->font().underline());
      QCOMPARE(seen->Button1->text(), QStringLiteral("&OK"));
      QCOMPARE(seen->Button1->geometry(), QRect(104, 136, 75, 25));
      // Clicking the web label hands its address to the desktop, which shellOpened records below.
      QTest::mouseClick(seen->LbWeb, Qt::LeftButton);
      QVERIFY(seen->isVisible());  // the link leaves the box open
    });
    rig.CorvelFm.A_About->trigger();
    QVERIFY(seen);
    QCOMPARE(rig.dialogs.shellOpened, std::vector<std::string>{kWebAddress});
    // After closing, no dialog named FmAbout is left under the window.
    QVERIFY(!rig.CorvelFm.findChild<QDialog*>(QStringLiteral("FmAbout")));  // gone once closed

    TFmAbout* second = nullptr;
    QTimer::singleShot(0, [&] {
      second = dynamic_cast<TFmAbout*>(QApplication::activeModalWidget());
      // This time OK closes the box, so both ways of closing return from the action.
      if (second) second->Button1->click();
    });
    rig.CorvelFm.A_About->trigger();
    QVERIFY(second);
    QVERIFY(rig.dialogs.shown.empty());
  }

  void CloseButtonClosesTheWindow() {
    TCorvelFm& w = Start().CorvelFm;
    w.Button8->click();
    QVERIFY(!w.isVisible());
  }
};

// QTEST_MAIN builds a full QApplication, which the widgets and modal boxes need.
QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
