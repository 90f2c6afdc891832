// The unattended backup against the sandbox server: the window's one-shot timer in folder and
// single-file mode, and the program itself started with "a" where no screen can be opened.
#include <QtTest>
#include <filesystem>
#include <memory>

#include "engine/LocalDate.h"
#include "support/BackupArchive.h"
#include "tests/app/AppServerFixture.h"
#include "tests/app/ProgramRun.h"
#include "tests/TestFiles.h"
#include "tests/app/WindowRig.h"

using namespace sorvane;
using namespace sorvane::testing;

namespace {

// Both the window tests and the headless rows back up this database; initTestCase fills its table
// t with 1, 2 and 3.
const std::string kDb = "apptest_un";

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace

class UnattendedTest : public QObject {
  Q_OBJECT

 private:
  // Started once in initTestCase and shared by every test; each test uses its own named program
  // folder under it, so their files never mix.
  TAppServerFixture server_;
  // Reset in cleanup so that each test builds a fresh window with its own dialogs and timer.
  std::unique_ptr<TWindowRig> rig_;

  // A program folder of its own whose settings back up into its sub-folder "backups".
  std::string ProgramFolder(const std::string& name, const std::string& settings) {
    const std::string folder = server_.Folder(name);
    // The settings file sits in the program folder and points savepath at its backups sub-folder;
    // the extra settings text is appended under [General].
    WriteText(folder + "/sorvane.ini",
              "[General]\nhost=127.0.0.1\nsavepath=" + server_.Folder(name + "/backups") + "\n" + settings);
    return folder;
  }

  // The window as "sorvane a" starts it, shown with its timer running.
  TWindowRig& StartWindow(const std::string& name, const std::string& settings) {
    rig_ = std::make_unique<TWindowRig>(ProgramFolder(name, settings), TStartMode::Unattended);
    rig_->CorvelFm.show();
    // Without a running timer nothing else in the test could pass, so qFatal ends the whole run at
    // once.
    if (!rig_->CorvelFm.Timer1.isActive()) qFatal("the unattended timer did not start");
    rig_->CorvelFm.PwdEd->setText("wrong");  // the run takes the settings' password, not the box
    return *rig_;
  }

  int Count(const QString& text, const char* part) const { return text.count(QString::fromLatin1(part)); }

 private slots:
  void initTestCase() {
    server_.Start();
    // Dropping first lets the tests run again after a run that stopped midway; apptest_un_empty
    // gets no tables, for the row about a database without tables.
    server_.Admin("DROP DATABASE IF EXISTS " + kDb);
    server_.Admin("CREATE DATABASE " + kDb);
    server_.Admin("CREATE TABLE " + kDb + ".t (n INT)");
    server_.Admin("INSERT INTO " + kDb + ".t VALUES (1),(2),(3)");
    server_.Admin("DROP DATABASE IF EXISTS apptest_un_empty");
    server_.Admin("CREATE DATABASE apptest_un_empty");
  }
  void cleanup() { rig_.reset(); }

  void TimerBacksUpOnceIntoADatedFolderAndCloses() {
    TWindowRig& rig = StartWindow("window-folder", "dbname=" + kDb + "\n");
    TCorvelFm& w = rig.CorvelFm;
    // The run ends by hiding the window; the 20-second limit makes a stuck backup fail instead of
    // hanging.
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 20000);
    QVERIFY(w.FAutoBackupWritten);
    QVERIFY(rig.dialogs.shown.empty());
    // Folder mode writes a sub-folder named by the database followed by TodayYymmdd(), with a
    // definition file and a data file for each table.
    const std::string dated = server_.Folder("window-folder/backups") + "/" + kDb + TodayYymmdd();
    QVERIFY(Exists(dated + "/t.sql"));
    QCOMPARE(ReadText(dated + "/t.txt"), std::string("1\n2\n3\n"));
    // The window showed the run as any backup: it ran off the interface's thread and said so.
    QVERIFY2(w.LbStatus->toolTip().startsWith(QString::fromStdString(kDb + " backed up to " + dated + " in ")),
             qPrintable(w.LbStatus->toolTip()));
    QTest::qWait(1500);  // a second interval passes without a second run
    // The table listing appears exactly once in the monitor, so the timer fired only once.
    QCOMPARE(Count(w.Memo1->toPlainText(), "SHOW FULL TABLES FROM `apptest_un`"), 1);
    QVERIFY(!w.Timer1.isActive());
  }

  void TimerWritesOneArchiveInSingleFileMode() {
    TWindowRig& rig = StartWindow("window-file", "dbname=" + kDb + "\nSingleBkFile=1\n");
    QTRY_VERIFY_WITH_TIMEOUT(!rig.CorvelFm.isVisible(), 20000);
    QVERIFY(rig.CorvelFm.FAutoBackupWritten);
    QVERIFY(rig.dialogs.shown.empty());
    // Single-file mode writes one zip named the way the dated folder would be; it is unpacked to
    // check the same two files.
    const std::string archive = server_.Folder("window-file/backups") + "/" + kDb + TodayYymmdd() + ".zip";
    const std::string unpacked = server_.Folder("window-file/unpacked");
    UnpackBackupArchive(archive, unpacked);
    QVERIFY(Exists(unpacked + "/t.sql"));
    QCOMPARE(ReadText(unpacked + "/t.txt"), std::string("1\n2\n3\n"));
  }

  void RefusedConnectionClosesTheWindowWithoutAWord() {
    // The server refuses this login; the window must still close with nothing written and no
    // dialog shown.
    TWindowRig& rig = StartWindow("window-refused", "dbname=" + kDb + "\nlogin=apptest_nobody\n");
    QTRY_VERIFY_WITH_TIMEOUT(!rig.CorvelFm.isVisible(), 20000);
    QVERIFY(!rig.CorvelFm.FAutoBackupWritten);
    QVERIFY(rig.dialogs.shown.empty());
  }

  void WithoutAScreen_data() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("display");  // empty: none at all
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("messages");  // standard error's lines
    QTest::addColumn<QString>("written");   // below the backup folder
    const QString dated = QString::fromStdString(kDb + TodayYymmdd());
    // Rows with status 0 also name a file the run must leave under backups; rows with status 1
    // expect their one line on standard error and check no file.
    QTest::newRow("folder") << "dbname=apptest_un\n" << "" << 0 << "" << dated + "/t.txt";
    QTest::newRow("single file") << "dbname=apptest_un\nSingleBkFile=1\n" << "" << 0 << "" << dated + ".zip";
    QTest::newRow("refused connection")
        << "dbname=apptest_un\nlogin=apptest_nobody\n" << "" << 1
        << "Could not connect to the server 127.0.0.1 as apptest_nobody, so no backup of apptest_un was made. "
           "Access denied for user 'apptest_nobody'@'127.0.0.1' (using password: NO)\n"
        << "";
    QTest::newRow("missing database") << "dbname=apptest_gone\n" << "" << 1 << "Databaseapptest_gone does not exist.\n"
                                      << "";
    // No dbname is set and the login would be refused; the message shows the run stops before any
    // connection is tried.
    QTest::newRow("no database set")
        << "login=apptest_nobody\n" << "" << 1 << "No database is set (dbname), so no backup was made. Nothing was sent.\n"
        << "";
    QTest::newRow("database without tables")
        << "dbname=apptest_un_empty\n" << "" << 1 << "No backup of apptest_un_empty was made.\n" << "";
    // A display that never answers must not block the run: it still ends with status 0 and writes
    // the dated folder.
    QTest::newRow("display that does not answer")
        << "dbname=apptest_un\n" << UnansweredDisplay() << 0 << "" << dated + "/t.txt";
  }
  void WithoutAScreen() {
    QFETCH(QString, settings);
    QFETCH(QString, display);
    QFETCH(int, status);
    QFETCH(QString, messages);
    QFETCH(QString, written);
    // Each row gets its own folder, so one row's backups or copied program can never satisfy
    // another row's check.
    const std::string name = std::string("headless-") + QTest::currentDataTag();
    const std::string folder = ProgramFolder(name, settings.toStdString());
    const std::string program = folder + "/sorvane";
    // The executable is copied beside the settings file, so the program finds sorvane.ini in its
    // own folder.
    std::filesystem::copy_file(SORVANE_EXECUTABLE, program);

    const TProgramRun run = RunWithoutScreen(QString::fromStdString(program), {QStringLiteral("a")}, display);
    // When finished is false the process did not end by itself; its standard error is printed to
    // explain any failure.
    QVERIFY2(run.finished, qPrintable(run.errors));
    QVERIFY2(run.status == status, qPrintable(run.errors));
    // Standard error is compared exactly, so a successful run must print nothing at all.
    QCOMPARE(run.errors, messages);
    if (!written.isEmpty()) QVERIFY(Exists(folder + "/backups/" + written.toStdString()));
  }
};

// The window tests need a widget application; the headless rows run the program as a separate
// process.
QTEST_MAIN(UnattendedTest)
#include "UnattendedTest.moc"
