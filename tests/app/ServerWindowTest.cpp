// The main window against the sandbox server: connect and disconnect, the command loops over
// the checked databases, restore's target, the console and a password kept in the settings.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "tests/app/AppServerFixture.h"
#include "tests/TestFiles.h"
#include "tests/app/WindowRig.h"

using namespace sorvane;

namespace {

// The numeric loopback address; the single-file tests switch the host box to localhost instead,
// and the status test expects this text back in its Connected line.
constexpr char kServer[] = "127.0.0.1";

bool Contains(const QString& text, const char* part) { return text.contains(QString::fromUtf8(part)); }

}  // namespace

class ServerWindowTest : public QObject {
  Q_OBJECT

 private:
  // Temporary folder holding the window's settings file and test scripts; it is removed with the
  // test object.
  QTemporaryDir folder_;
  TAppServerFixture server_;
  // Each test builds its own rig; cleanup resets it so no window outlives its test.
  std::unique_ptr<TWindowRig> rig_;

  std::string Folder() const { return folder_.path().toStdString(); }
  // The settings file the rig reads and writes inside the temporary folder; init deletes it before
  // each test so options saved by one test never reach the next.
  std::string SettingsPath() const { return folder_.filePath("sorvane.ini").toStdString(); }

  // A window on the sandbox server as root, connected, with its list filled.
  TWindowRig& Connected() {
    rig_ = std::make_unique<TWindowRig>(Folder());
    rig_->CorvelFm.show();
    rig_->CorvelFm.BnPanel1->click();
    rig_->CorvelFm.HostEd->setText(kServer);
    rig_->CorvelFm.A_Connect->trigger();
    // Every test needs a live server, so an empty list after connecting aborts the whole run
    // instead of failing each test in turn.
    if (rig_->CorvelFm.DBListBox->count() == 0) qFatal("the sandbox server did not answer on %s:3306", kServer);
    return *rig_;
  }

  QString Monitor() const { return rig_->CorvelFm.Memo1->toPlainText(); }
  // The whole status line, however much of it the window's width shows.
  std::string Status() const { return rig_->CorvelFm.LbStatus->toolTip().toStdString(); }

  // The names in the folder that begin so.
  static std::vector<std::string> Made(const std::string& folder, const std::string& start) {
    std::vector<std::string> names;
    // std::filesystem throws if the folder is missing.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(start)) names.push_back(entry.path().filename());
    return names;
  }

  // The rows of the console's query, as the grid shows them.
  QStringList GridColumn(const char* sql) {
    // Runs the text through the console's Query action and reads back only the first column of
    // every row, as strings.
    rig_->CorvelFm.SqlEd->setPlainText(sql);
    rig_->CorvelFm.A_Query->trigger();
    QStringList values;
    const QAbstractItemModel* grid = rig_->CorvelFm.DBGrid1->model();
    for (int row = 0; row < grid->rowCount(); ++row) values << grid->index(row, 0).data().toString();
    return values;
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    // Only plain message boxes; application errors and information, warning or error boxes are
    // left out, so tests count those separately.
    for (const auto& dialog : rig_->dialogs.ShownOfKind("message")) texts.push_back(dialog.text);
    return texts;
  }

 private slots:
  void initTestCase() {
    // The server starts once for the whole run, and the databases below are shared by every test
    // in declaration order, so changes one test makes are seen by later ones.
    server_.Start();
    TWindowRig& rig = Connected();
    // Each database is dropped before it is made again so a rerun starts from the same state;
    // apptest_b stays without tables for the optimize test, apptest_pw serves the saved-password
    // test, and apptest_inno mixes an InnoDB and a MyISAM table for the repair and optimize notes.
    // The last insert reads MariaDB's sequence engine table to write 2,000,000 rows.
    rig.BkDataMod.RunSql(
        "DROP DATABASE IF EXISTS apptest_a;\r\nDROP DATABASE IF EXISTS apptest_b;\r\n"
        "DROP DATABASE IF EXISTS apptest_c;\r\nDROP DATABASE IF EXISTS apptest_copy;\r\n"
        "DROP DATABASE IF EXISTS apptest_zipcopy;\r\nCREATE DATABASE apptest_a;\r\nCREATE DATABASE apptest_b;\r\n"
        "CREATE DATABASE apptest_c;\r\nCREATE TABLE apptest_a.t (n INT) ENGINE=MyISAM;\r\n"
        "CREATE TABLE apptest_c.t (n INT) ENGINE=MyISAM;\r\nINSERT INTO apptest_a.t VALUES (1),(2),(3);\r\n"
        "DROP USER IF EXISTS apptest_pw;\r\nCREATE USER apptest_pw IDENTIFIED BY 's3cret';\r\n"
        "DROP DATABASE IF EXISTS apptest_inno;\r\nCREATE DATABASE apptest_inno;\r\n"
        "CREATE TABLE apptest_inno.items (n INT) ENGINE=InnoDB;\r\n"
        "CREATE TABLE apptest_inno.log (n INT) ENGINE=MyISAM;\r\n"
        // Big enough that a backup lasts a good many of the window's timer ticks.
        "DROP DATABASE IF EXISTS apptest_big;\r\nCREATE DATABASE apptest_big;\r\n"
        "CREATE TABLE apptest_big.big (n INT, s VARCHAR(60)) ENGINE=MyISAM;\r\n"
        "INSERT INTO apptest_big.big SELECT seq, REPEAT('x', 60) FROM apptest_big.seq_1_to_2000000;\r\n");
  }
  void init() { std::filesystem::remove(SettingsPath()); }
  // Destroys the window and its scripted dialogs after each test.
  void cleanup() { rig_.reset(); }

  void ConnectFillsTheListAndTheGrid() {
    TWindowRig& rig = Connected();
    QStringList names;
    for (int row = 0; row < rig.CorvelFm.DBListBox->count(); ++row) {
      // Freshly listed databases start unchecked.
      QCOMPARE(rig.CorvelFm.DBListBox->item(row)->checkState(), Qt::Unchecked);
      names << rig.CorvelFm.DBListBox->item(row)->text();
    }
    QVERIFY(names.contains("apptest_a"));
    QVERIFY(names.contains("mysql"));
    const QAbstractItemModel* grid = rig.CorvelFm.DBGrid1->model();
    QCOMPARE(grid->columnCount(), 1);
    QCOMPARE(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Database"));
    // The grid lists the same databases, one per row, its first row matching the first list entry.
    QCOMPARE(grid->rowCount(), names.size());
    QCOMPARE(grid->index(0, 0).data().toString(), names.front());
    // A successful connect shows no box at all.
    QVERIFY(rig.dialogs.shown.empty());
  }

  void WrongPasswordShowsNothingAndKeepsTheList() {
    rig_ = std::make_unique<TWindowRig>(Folder());
    TWindowRig& rig = *rig_;
    rig.CorvelFm.show();
    // Fills the list by hand so the test can tell whether the failed connect clears it.
    rig.ListDatabases({"kept"});
    rig.CorvelFm.HostEd->setText(kServer);
    rig.CorvelFm.PwdEd->setText("wrong");
    rig.CorvelFm.A_Connect->trigger();
    // The refused connect opens no box; StatusSaysWhatTheCommandDid checks that the failure goes
    // to the status line instead.
    QVERIFY(rig.dialogs.shown.empty());
    QCOMPARE(rig.CorvelFm.DBListBox->count(), 1);
    QCOMPARE(rig.CorvelFm.DBListBox->item(0)->text(), QStringLiteral("kept"));
  }

  void DisconnectEmptiesTheListAndTheGrid() {
    TWindowRig& rig = Connected();
    rig.CorvelFm.A_Disconnect->trigger();
    QCOMPARE(rig.CorvelFm.DBListBox->count(), 0);
    QCOMPARE(rig.CorvelFm.DBGrid1->model()->columnCount(), 0);
    // A second disconnect while already disconnected must neither fail nor show a box.
    rig.CorvelFm.A_Disconnect->trigger();  // while disconnected: nothing more happens
    QVERIFY(rig.dialogs.shown.empty());
  }

  void OptimizeGoesOnPastAFailureTheEngineReports() {
    TWindowRig& rig = Connected();
    rig.Check({"apptest_a", "apptest_b", "apptest_c"});
    // While the engine's box waits for its answer, the status names the database at work.
    std::string statusAtBox;
    // Overwritten at every box shown; with exactly one message expected, it holds the status at
    // that box, which must name apptest_b.
    rig.dialogs.onShown = [&](const TShownDialog&) { statusAtBox = rig.CorvelFm.LbStatus->text().toStdString(); };
    rig.CorvelFm.A_OptimizeTables->trigger();
    QCOMPARE(statusAtBox, std::string("Optimize: apptest_b"));
    const QString log = Monitor();
    // The USE statements in the monitor give the order of work, apptest_a, then apptest_b, then
    // apptest_c, so the failure on apptest_b did not end the loop.
    const auto a = log.indexOf("USE apptest_a"), b = log.indexOf("USE apptest_b"), c = log.indexOf("USE apptest_c");
    QVERIFY2(a >= 0 && a < b && b < c, qPrintable(log));
    // apptest_b has no tables: the server refuses its statement and the engine says so.
    QCOMPARE(Messages().size(), std::size_t(1));
    // The engine's refusal comes as a plain message, not as an application error.
    QVERIFY(rig.dialogs.ShownOfKind("application error").empty());
    QCOMPARE(rig.CorvelFm.DBGrid1->model()->columnCount(), 0);  // the batches closed the query
  }

  void RepairStopsWhereTheTableListFails() {
    TWindowRig& rig = Connected();
    // Adds a name the server does not have at row 1 of the list; the assertions below rely on it
    // being worked on after apptest_a and before apptest_c.
    rig.InsertDatabase(1, "apptest_gone");
    rig.Check({"apptest_a", "apptest_gone", "apptest_c"});
    rig.CorvelFm.A_Repair->trigger();
    const auto errors = rig.dialogs.ShownOfKind("application error");
    // Exactly one application error, naming the missing database; apptest_a was reached before it
    // and apptest_c never was.
    QCOMPARE(errors.size(), std::size_t(1));
    QVERIFY2(errors[0].text.find("apptest_gone") != std::string::npos, errors[0].text.c_str());
    QVERIFY(Contains(Monitor(), "USE apptest_a"));
    QVERIFY(!Contains(Monitor(), "USE apptest_c"));
  }

  void FolderBackupRunsForEachCheckedDatabase() {
    TWindowRig& rig = Connected();
    const std::string root = server_.Folder("backups");
    rig.CorvelFm.DirectoryEd->setText(QString::fromStdString(root));
    rig.InsertDatabase(1, "apptest_gone");
    rig.Check({"apptest_a", "apptest_gone", "apptest_c"});
    rig.CorvelFm.A_Backup->trigger();
    // The missing database yields one message and the loop goes on; as the listing below shows, a
    // folder is still made for it.
    QCOMPARE(Messages(), std::vector<std::string>{"Databaseapptest_gone does not exist."});
    // Each database got its own dated folder under the folder typed.
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(root)) made.push_back(entry.path().filename());
    std::sort(made.begin(), made.end());
    QCOMPARE(made.size(), std::size_t(3));
    // A dated folder name is the database name plus six more characters: for apptest_a, 15
    // characters in all.
    QVERIFY(made[0].starts_with("apptest_a") && made[0].size() == std::string("apptest_a").size() + 6);
    QVERIFY(made[1].starts_with("apptest_c"));
    QVERIFY(made[2].starts_with("apptest_gone"));

    // The dated folder restores into a database of another name.
    rig.Check({});
    rig.CorvelFm.DirectoryEd->setText(QString::fromStdString(root + "/" + made[0]));
    rig.dialogs.inputAnswers = {std::string("apptest_copy")};
    rig.CorvelFm.A_Restore->trigger();
    // Still one message in all, the backup's, so the restore itself added none.
    QCOMPARE(Messages().size(), std::size_t(1));
    // The copy holds the three rows written in initTestCase, read back through the console grid.
    QCOMPARE(GridColumn("SELECT n FROM apptest_copy.t ORDER BY n"), (QStringList{"1", "2", "3"}));
  }

  void SingleFileBackupAndRestoreOnTheLocalHost() {
    TWindowRig& rig = Connected();
    // The single-file tests reconnect with the host box set to localhost and ChkSingle on, so each
    // backup asks for a file through the save dialog.
    rig.CorvelFm.HostEd->setText("localhost");
    rig.CorvelFm.A_Connect->trigger();
    rig.CorvelFm.ChkSingle->setChecked(true);
    const std::string archive = server_.Folder("archives") + "/apptest_a";
    rig.Check({"apptest_a"});
    // The answer has no extension; the test expects the archive at that path with .zip added.
    rig.dialogs.fileAnswers = {archive};
    rig.CorvelFm.A_Backup->trigger();
    const auto saveDialogs = rig.dialogs.ShownOfKind("file");
    QCOMPARE(saveDialogs.size(), std::size_t(1));
    QCOMPARE(saveDialogs[0].title, std::string("Save apptest_a"));
    QCOMPARE(saveDialogs[0].file.filters[0].caption, std::string("Compressed DB file (*.zip)"));
    // The first message, if any, becomes the failure text, so a refused backup shows why.
    QVERIFY2(std::filesystem::exists(archive + ".zip"), Messages().empty() ? "" : Messages()[0].c_str());

    rig.Check({});
    rig.dialogs.inputAnswers = {std::string("apptest_zipcopy")};
    rig.dialogs.fileAnswers = {archive + ".zip"};
    rig.CorvelFm.A_Restore->trigger();
    QVERIFY2(Messages().empty(), Messages().empty() ? "" : Messages()[0].c_str());
    // Restoring into a new name asks for no confirmation.
    QVERIFY(rig.dialogs.ShownOfKind("Confirm").empty());
    QCOMPARE(GridColumn("SELECT n FROM apptest_zipcopy.t ORDER BY n"), (QStringList{"1", "2", "3"}));
  }

  void SavingOverAnArchiveReplacesIt() {
    TWindowRig& rig = Connected();
    rig.CorvelFm.HostEd->setText("localhost");
    rig.CorvelFm.A_Connect->trigger();
    rig.CorvelFm.ChkSingle->setChecked(true);
    // Before the first backup apptest_c gets a table named later and a row 7.
    rig.BkDataMod.RunSql("CREATE TABLE apptest_c.later (n INT);\r\nINSERT INTO apptest_c.t VALUES (7);");
    const std::string archive = server_.Folder("archives") + "/apptest_c.zip";
    rig.Check({"apptest_c"});
    rig.dialogs.fileAnswers = {archive};
    rig.CorvelFm.A_Backup->trigger();
    // Changed after the first backup: row 8 added and later dropped, so a restore of only the
    // second backup shows 7 and 8 in t and no table later.
    rig.BkDataMod.RunSql("INSERT INTO apptest_c.t VALUES (8);\r\nDROP TABLE apptest_c.later;");
    // The save dialog asked before replacing the file: the archive holds only the new backup.
    rig.dialogs.fileAnswers = {archive};
    rig.CorvelFm.A_Backup->trigger();
    QVERIFY2(Messages().empty(), Messages().empty() ? "" : Messages()[0].c_str());
    // No file with .new appended stays beside the archive after the replace.
    QVERIFY(!std::filesystem::exists(archive + ".new"));

    rig.Check({});
    rig.dialogs.inputAnswers = {std::string("apptest_zipcopy")};
    rig.dialogs.fileAnswers = {archive};
    rig.CorvelFm.A_Restore->trigger();
    QCOMPARE(GridColumn("SELECT n FROM apptest_zipcopy.t ORDER BY n"), (QStringList{"7", "8"}));
    // Only t is listed, so nothing of the first backup remained in the archive.
    QCOMPARE(GridColumn("SHOW TABLES FROM apptest_zipcopy"), (QStringList{"t"}));
  }

  void RestoreTakesTheUpperCheckedDatabase() {
    TWindowRig& rig = Connected();
    // An empty folder as the restore source; the test looks only at which database the message
    // names.
    const std::string empty = folder_.filePath("empty").toStdString();
    std::filesystem::create_directories(empty);
    rig.CorvelFm.DirectoryEd->setText(QString::fromStdString(empty));
    rig.Check({"apptest_a", "apptest_c"});
    rig.CorvelFm.A_Restore->trigger();
    QCOMPARE(Messages().size(), std::size_t(1));
    // The spaces around the name keep apptest_a from matching as part of a longer name.
    QVERIFY2(Messages()[0].find(" apptest_a ") != std::string::npos, Messages()[0].c_str());
  }

  void RestoreWithNoneCheckedAsksForTheName() {
    TWindowRig& rig = Connected();
    const std::string empty = folder_.filePath("empty").toStdString();
    std::filesystem::create_directories(empty);
    rig.CorvelFm.DirectoryEd->setText(QString::fromStdString(empty));
    // The answer carries leading spaces and a trailing tab; the message must still name
    // apptest_new with single spaces around it.
    rig.dialogs.inputAnswers = {std::string("  apptest_new\t")};
    rig.CorvelFm.A_Restore->trigger();
    QCOMPARE(rig.dialogs.ShownOfKind("input query").size(), std::size_t(1));
    QCOMPARE(Messages().size(), std::size_t(1));
    QVERIFY2(Messages()[0].find(" apptest_new ") != std::string::npos, Messages()[0].c_str());
  }

  void ConsoleExecutesAndQueries() {
    TWindowRig& rig = Connected();
    const int databases = rig.CorvelFm.DBGrid1->model()->rowCount();
    // The DELETE first makes the table's content independent of what earlier tests wrote into
    // apptest_c.t.
    rig.CorvelFm.SqlEd->setPlainText("DELETE FROM apptest_c.t;\nINSERT INTO apptest_c.t VALUES (1),(2)");
    rig.CorvelFm.A_RunQ->trigger();
    const QString log = Monitor();
    // Checks that the DELETE is logged before the INSERT.
    QVERIFY(log.indexOf("DELETE FROM apptest_c.t") < log.indexOf("INSERT INTO apptest_c.t VALUES (1),(2)"));
    QCOMPARE(rig.CorvelFm.DBGrid1->model()->rowCount(), databases);  // Execute leaves the grid alone

    rig.CorvelFm.SqlEd->setPlainText("SELECT n, n * 10 AS tenfold\nFROM apptest_c.t ORDER BY n");
    rig.CorvelFm.A_Query->trigger();
    const QAbstractItemModel* grid = rig.CorvelFm.DBGrid1->model();
    QCOMPARE(grid->columnCount(), 2);
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), QStringLiteral("tenfold"));
    QCOMPARE(grid->rowCount(), 2);
    // Row 1 holds n = 2, so its tenfold column reads 20.
    QCOMPARE(grid->index(1, 1).data().toString(), QStringLiteral("20"));
    // Query results are read-only in the grid.
    QVERIFY(!(grid->flags(grid->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(rig.dialogs.shown.empty());
  }

  void ConsoleFailureReachesTheErrorBox() {
    TWindowRig& rig = Connected();
    rig.CorvelFm.SqlEd->setPlainText("SELEC 1");
    rig.CorvelFm.A_RunQ->trigger();
    const auto errors = rig.dialogs.ShownOfKind("application error");
    QCOMPARE(errors.size(), std::size_t(1));
    // The server's error text reaches the box and ends with a period.
    QVERIFY2(errors[0].text.find("SQL syntax") != std::string::npos, errors[0].text.c_str());
    QVERIFY(errors[0].text.ends_with("."));
    // The failed statement stays in the editor and is still logged to the monitor.
    QCOMPARE(rig.CorvelFm.SqlEd->toPlainText(), QStringLiteral("SELEC 1"));
    QVERIFY(Contains(Monitor(), "SELEC 1"));
  }

  void ConsoleRunsAChosenScriptFile() {
    TWindowRig& rig = Connected();
    const std::string script = folder_.filePath("fill.sql").toStdString();
    WriteText(script, "DELETE FROM apptest_a.t;\nINSERT INTO apptest_a.t VALUES (7);\n");
    // Two answers queued for the two Load SQL runs: the script written above, then a path that is
    // never created.
    rig.dialogs.fileAnswers = {script, folder_.filePath("missing.sql").toStdString()};
    rig.CorvelFm.A_LoadSQL->trigger();
    QVERIFY(Contains(Monitor(), "INSERT INTO apptest_a.t VALUES (7)"));
    QVERIFY(rig.dialogs.ShownOfKind("message").empty());

    rig.CorvelFm.A_LoadSQL->trigger();
    const auto errors = rig.dialogs.ShownOfKind("Error");
    QCOMPARE(errors.size(), std::size_t(1));
    // The missing file gives one Error box whose text is the path followed by does not exist.
    QCOMPARE(errors[0].text, folder_.filePath("missing.sql").toStdString() + " does not exist.");
  }

  // The line under the panels says what the last command did; no box comes with it.
  void StatusSaysWhatTheCommandDid() {
    rig_ = std::make_unique<TWindowRig>(Folder());
    TWindowRig& rig = *rig_;
    rig.CorvelFm.show();
    rig.CorvelFm.HostEd->setText(kServer);
    rig.CorvelFm.PwdEd->setText("wrong");
    rig.CorvelFm.A_Connect->trigger();
    QVERIFY2(Status().starts_with("Connection refused: Access denied for user 'root'@"), Status().c_str());
    // After the fixed prefix, the status carries the data module's own connect failure text
    // unchanged.
    QCOMPARE(Status(), "Connection refused: " + rig.BkDataMod.ConnectFailure());

    rig.CorvelFm.PwdEd->clear();
    rig.CorvelFm.A_Connect->trigger();
    const std::string version = server_.Column("SELECT VERSION()").at(0);  // 10.11.19-MariaDB-...
    // Only the version up to the first hyphen is shown, e.g. 10.11.19 from 10.11.19-MariaDB-...; a
    // version without a hyphen would be compared whole, since find gives npos.
    QCOMPARE(Status(), "Connected to 127.0.0.1 (server " + version.substr(0, version.find('-')) + ")");

    const std::string root = server_.Folder("status");
    rig.CorvelFm.DirectoryEd->setText(QString::fromStdString(root));
    rig.Check({"apptest_a"});
    rig.CorvelFm.A_Backup->trigger();
    const auto made = Made(root, "apptest_a");
    QCOMPARE(made.size(), std::size_t(1));
    const std::string dated = root + "/" + made[0];
    // The path is escaped so its slashes and dots match literally; the elapsed time must have one
    // decimal, as in 0.4 s.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(
                                    QRegularExpression::escape(QString::fromStdString(dated)).prepend("apptest_a backed up to ") +
                                    " in \\d+\\.\\d s"))
                 .match(QString::fromStdString(Status()))
                 .hasMatch(),
             Status().c_str());

    rig.Check({});
    rig.CorvelFm.DirectoryEd->setText(QString::fromStdString(dated));
    rig.dialogs.inputAnswers = {std::string("apptest_copy")};
    rig.CorvelFm.A_Restore->trigger();
    // Restoring from the dated folder reports the target and the source path.
    QCOMPARE(Status(), "apptest_copy restored from " + dated);

    // InnoDB declines a repair in a note, which no box shows.
    rig.CorvelFm.A_Connect->trigger();
    rig.Check({"apptest_inno"});
    rig.CorvelFm.A_Repair->trigger();
    // apptest_inno has two tables; only items, the InnoDB one, adds a note.
    QCOMPARE(Status(), std::string("Repair: 2 tables; items: The storage engine for the table doesn't support repair"));
    rig.Check({"apptest_a", "apptest_inno"});
    rig.CorvelFm.A_OptimizeTables->trigger();
    // Three tables in all: t from apptest_a, items and log from apptest_inno.
    QVERIFY2(Status().starts_with("Optimize: 3 tables; apptest_inno.items: "), Status().c_str());
    // Over the whole test the only dialog was the restore's name question: neither the refused
    // connect nor the engine notes opened a box.
    QVERIFY2(rig.dialogs.shown.size() == 1 && rig.dialogs.shown[0].kind == "input query",
             rig.dialogs.shown.back().text.c_str());

    rig.CorvelFm.A_Disconnect->trigger();
    QCOMPARE(Status(), std::string("Disconnected"));
  }

  // While a backup runs the window answers: its timers fire, the controls that would start other
  // work are off, the progress shows; Stop or closing the window ends the command there, and the
  // next checked database is not backed up.
  void BackupRunsWhileTheWindowAnswers_data() {
    QTest::addColumn<bool>("closing");
    QTest::newRow("Stop") << false;
    QTest::newRow("closing the window") << true;
  }
  void BackupRunsWhileTheWindowAnswers() {
    QFETCH(bool, closing);
    TWindowRig& rig = Connected();
    // A separate folder per row, so the Stop and closing runs never see each other's leftovers.
    const std::string root = server_.Folder(closing ? "closed" : "stopped");
    rig.CorvelFm.DirectoryEd->setText(QString::fromStdString(root));
    rig.Check({"apptest_big", "apptest_c"});
    TCorvelFm& w = rig.CorvelFm;
    int ticks = 0;
    bool othersOff = true;
    QString statusAtWork, progressLine;
    QTimer ticker;
    // A 5 ms timer that fires while A_Backup's trigger has not yet returned; more than one tick
    // shows the window's event loop kept running during the backup.
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&] {
      // Only ticks while work runs are counted and checked.
      if (!w.WorkRunning()) return;
      ++ticks;
      // While work runs every control that starts other work stays off, and Stop is on until it
      // has been clicked, after which progressLine is set and Stop must be off.
      othersOff = othersOff && !w.Button2->isEnabled() && !w.A_Backup->isEnabled() && !w.Button1->isEnabled() &&
                  !w.DBListBox->isEnabled() && !w.DirectoryEd->isEnabled() && w.BnStop->isEnabled() == progressLine.isEmpty();
      // The engine reports from its thread; the window shows the latest at its own pace. Stop while
      // the table is at work, however fast the machine reads it.
      if (progressLine.isEmpty() && w.LbProgress->text().startsWith("big, 0 of 1 tables")) {
        statusAtWork = w.LbStatus->text();
        progressLine = w.LbProgress->text();
        if (closing) {
          w.close();
        } else {
          w.BnStop->click();
        }
      }
    });
    ticker.start();
    w.A_Backup->trigger();
    ticker.stop();
    QVERIFY2(ticks > 1, qPrintable(QString::number(ticks)));
    QVERIFY(othersOff);
    QCOMPARE(statusAtWork, QStringLiteral("Backup: apptest_big"));
    QVERIFY2(progressLine.startsWith("big, 0 of 1 tables"), qPrintable(progressLine));
    // The stopped backup kept nothing, and the next database was not begun.
    QVERIFY(Made(root, "apptest_big").empty());
    QVERIFY(Made(root, "apptest_c").empty());
    QCOMPARE(Messages(), std::vector<std::string>{"The backup of apptest_big was stopped; nothing was kept."});
    // Both checked databases are reported stopped, the one at work and the one not begun.
    QCOMPARE(Status(), std::string("apptest_big: backup stopped; apptest_c: backup stopped"));
    // Closing the window also hides it; Stop leaves it shown.
    QCOMPARE(w.isVisible(), !closing);
    // Afterwards the start controls are back on, Stop is off and the progress bar reads 0.
    QVERIFY(w.Button2->isEnabled() && w.A_Backup->isEnabled() && !w.BnStop->isEnabled());
    QCOMPARE(w.ProgressBar1->value(), 0);
    // The follow-up needs a shown window, so the closing row ends here.
    if (closing) return;
    // The stop was this command's: the next one runs whole.
    rig.CorvelFm.ChkSingle->setChecked(true);
    rig.Check({"apptest_a", "apptest_c"});
    rig.dialogs.fileAnswers = {root + "/a.zip", root + "/c.zip"};
    w.A_Backup->trigger();
    // Both save dialogs were asked, one per checked database, so the earlier stop did not carry
    // over.
    QCOMPARE(rig.dialogs.ShownOfKind("file").size(), std::size_t(2));
    QVERIFY2(Status().find("apptest_c backed up to " + root + "/c.zip") != std::string::npos, Status().c_str());
  }

  // Stop during a restore: the database is as it was before, and the status says so.
  void StoppedRestorePutsTheDatabaseBack() {
    TWindowRig& rig = Connected();
    TCorvelFm& w = rig.CorvelFm;
    const std::string root = server_.Folder("restore-stopped");
    w.DirectoryEd->setText(QString::fromStdString(root));
    rig.Check({"apptest_big"});
    // A full backup first, with no ticker running, to get a dated folder to restore from.
    w.A_Backup->trigger();
    const auto made = Made(root, "apptest_big");
    QCOMPARE(made.size(), std::size_t(1));
    server_.Admin("DELETE FROM apptest_big.big WHERE n > 399990");  // the database differs from its backup

    w.DirectoryEd->setText(QString::fromStdString(root + "/" + made[0]));
    bool stopped = false;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, this, [&] {
      // The stopped flag makes the click happen once, after the progress bar has first moved.
      if (!stopped && w.WorkRunning() && w.ProgressBar1->value() > 0) {
        stopped = true;
        w.BnStop->click();
      }
    });
    ticker.start();
    w.A_Restore->trigger();
    ticker.stop();
    QVERIFY(stopped);
    QCOMPARE(Status(), std::string("apptest_big: restore stopped"));
    // Rows 1 to 399990 survived the delete; the count staying 399990 instead of the backup's
    // 2,000,000 shows the stopped restore left the database as it was.
    QCOMPARE(server_.Column("SELECT COUNT(*) FROM apptest_big.big"), std::vector<std::string>{"399990"});
  }

  void SavedPasswordServesTheSessionAfterARestart() {
    TWindowRig& first = Connected();
    first.CorvelFm.UserEd->setText("apptest_pw");
    first.CorvelFm.PwdEd->setText("s3cret");
    // Saving the options with this user and password opens no box.
    first.CorvelFm.A_SaveOptions->trigger();
    QVERIFY(first.dialogs.shown.empty());

    // Replacing rig_ destroys the first window, so first must not be used from here on; the new
    // rig reads the same settings file.
    rig_ = std::make_unique<TWindowRig>(Folder());
    rig_->CorvelFm.show();
    // The saved password is not put back into the password box.
    QCOMPARE(rig_->CorvelFm.PwdEd->text(), QString());
    QVERIFY(rig_->BkDataMod.Connect());  // the session holds the saved password
    rig_->BkDataMod.Disconnect();
    QVERIFY(!rig_->CorvelFm.ConnectServer());  // the empty box replaces it
  }
};

// Runs the private slots in declaration order, initTestCase first, with init and cleanup around
// each test.
QTEST_MAIN(ServerWindowTest)
#include "ServerWindowTest.moc"
