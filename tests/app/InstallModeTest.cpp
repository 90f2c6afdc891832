// Install mode against the sandbox server: archives made by the program itself restored into the
// databases that section "Install" names, scripts run, and the messages in their order.
#include <cstdlib>
#include <QtTest>
#include <memory>

#include "support/BackupArchive.h"
#include "tests/app/AppServerFixture.h"
#include "tests/TestFiles.h"
#include "tests/app/WindowRig.h"

using namespace sorvane;

namespace {

// Runs the main window in install mode against the sandbox server, checking the exact order of
// message boxes and the databases that result. initTestCase makes two source databases and writes
// them as archives in two shapes under the program folder, along with two scripts. init drops both
// target databases, so each test starts without them. Each test writes the settings, starts the
// rig, queues any answers and triggers Connect, then compares Boxes with the expected texts.
const std::string kFirstInfo = "Information: You need to connect the SQL server to install the databases.";
// The retry question after a refused login; the server's text says a password was used because
// RefusedOnce types one.
const std::string kRetry =
    "Confirm: Connection to the SQL server fail. Do you want to retry?\n\n"
    "Access denied for user 'root'@'127.0.0.1' (using password: YES)";

std::string Created(const std::string& db) { return "Information: Database " + db + " is created."; }

}  // namespace

class InstallModeTest : public QObject {
  Q_OBJECT

 private:
  TAppServerFixture server_;
  std::string program_;
  // StartInstall replaces this for each test and cleanup releases it, so Boxes reads only the
  // current test's boxes.
  std::unique_ptr<TWindowRig> rig_;

  // The window as "sorvane i" starts it, with these lines after the settings' [General] section.
  TWindowRig& StartInstall(const std::string& host, const std::string& install) {
    // The settings go into the program folder, and Install names such as /data/one.zip resolve
    // against that folder, as the missing-script error below shows.
    WriteText(program_ + "/sorvane.ini", "[General]\nhost=" + host + "\nlogin=root\n" + install);
    rig_ = std::make_unique<TWindowRig>(program_, TStartMode::Install);
    rig_->CorvelFm.EnterInstallMode();
    rig_->CorvelFm.show();
    return *rig_;
  }

  // The window with the second database to install, after a Connect with a wrong password whose
  // retry question got `retry` as its answer.
  TWindowRig& RefusedOnce(bool retry) {
    // Only entry 2 is listed, so apptest_inst_b is the one database to announce.
    TWindowRig& rig = StartInstall("localhost", "[Install]\ndb2=apptest_inst_b\ndbfile2=/data/two.zip\n");
    rig.CorvelFm.PwdEd->setText("wrong");
    rig.dialogs.confirmAnswers = {retry};
    rig.CorvelFm.A_Connect->trigger();
    return rig;
  }

  // Every box shown so far, as its kind and text.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const auto& box : rig_->dialogs.shown) boxes.push_back(box.kind + ": " + box.text);
    return boxes;
  }

 private slots:
  void initTestCase() {
    server_.Start();
    program_ = server_.Folder("program");
    const std::string data = server_.Folder("program/data");
    server_.Admin("DROP DATABASE IF EXISTS apptest_inst_src1");
    server_.Admin("DROP DATABASE IF EXISTS apptest_inst_src2");
    server_.Admin("CREATE DATABASE apptest_inst_src1");
    server_.Admin("CREATE DATABASE apptest_inst_src2");
    server_.Admin("CREATE TABLE apptest_inst_src1.t (n INT)");
    server_.Admin("INSERT INTO apptest_inst_src1.t VALUES (1),(2),(3)");
    server_.Admin("CREATE TABLE apptest_inst_src2.u (s VARCHAR(10))");
    server_.Admin("INSERT INTO apptest_inst_src2.u VALUES ('x'),('y')");

    // One archive as a single-file backup writes it, one packed from a backup folder.
    TWindowRig maker(server_.Folder("maker"));
    maker.BkDataMod.SetHost("localhost");
    // one.zip is written by a single-file backup, while two.zip below is packed from a folder
    // backup, so both archive shapes get restored.
    QVERIFY(maker.BkDataMod.BackupDbToFile("apptest_inst_src1", data + "/one.zip", ""));
    const std::string folder = server_.Folder("src2backup");
    QVERIFY(maker.BkDataMod.BackupDB("apptest_inst_src2", folder, false));
    PackBackupFolder(data + "/two.zip", folder);
    QVERIFY2(maker.dialogs.shown.empty(), maker.dialogs.shown.empty() ? "" : maker.dialogs.shown[0].text.c_str());

    // good.sql inserts into apptest_inst_a.t, which exists only once one.zip is restored there, so
    // scripts must run after the databases; its 4 and 5 follow the archive's 1, 2 and 3.
    WriteText(data + "/good.sql", "INSERT INTO apptest_inst_a.t VALUES (4);\nINSERT INTO apptest_inst_a.t VALUES (5);\n");
    WriteText(data + "/bad.sql", "SELEC 1;\n");
  }

  // Dropping the targets before each test means a database that exists afterwards was created by
  // that test's install.
  void init() {
    server_.Admin("DROP DATABASE IF EXISTS apptest_inst_a");
    server_.Admin("DROP DATABASE IF EXISTS apptest_inst_b");
  }
  void cleanup() { rig_.reset(); }

  void EmptySectionAnnouncesNothingAndEnds() {
    TWindowRig& rig = StartInstall("localhost", "[Install]\n");
    rig.CorvelFm.A_Connect->trigger();
    // With nothing listed, the announcement still appears, ending in a bare space, and no Created
    // box follows.
    QCOMPARE(Boxes(), (std::vector<std::string>{kFirstInfo, "Information: Ready to install "}));
    // The run disconnects when it finishes and hides the window.
    QCOMPARE(rig.CorvelFm.DBListBox->count(), 0);  // disconnected
    QVERIFY(!rig.CorvelFm.isVisible());
  }

  void BothDatabasesAndAScriptAreInstalled() {
    TWindowRig& rig = StartInstall("localhost",
                                   "[Install]\ndb1=apptest_inst_a\ndbfile1=/data/one.zip\n"
                                   "db2=apptest_inst_b\ndbfile2=/data/two.zip\nsqlfile1=/data/good.sql\n");
    rig.CorvelFm.A_Connect->trigger();
    QCOMPARE(Boxes(), (std::vector<std::string>{kFirstInfo, "Information: Ready to install apptest_inst_a, apptest_inst_b",
                                                Created("apptest_inst_a"), Created("apptest_inst_b")}));
    // Rows 1 to 3 come from one.zip and 4 and 5 from good.sql, which proves the script ran after
    // the restore.
    QCOMPARE(server_.Column("SELECT n FROM apptest_inst_a.t ORDER BY n"),
             (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    QCOMPARE(server_.Column("SELECT s FROM apptest_inst_b.u ORDER BY s"), (std::vector<std::string>{"x", "y"}));
    QVERIFY(!rig.CorvelFm.isVisible());
  }

  void OnlyTheSecondDatabaseIsAnnouncedAndInstalled() {
    // db1 has no dbfile1, so it is neither announced nor created.
    TWindowRig& rig = StartInstall("localhost", "[Install]\ndb1=apptest_inst_a\ndb2=apptest_inst_b\ndbfile2=/data/two.zip\n");
    rig.CorvelFm.A_Connect->trigger();
    QCOMPARE(Boxes(), (std::vector<std::string>{kFirstInfo, "Information: Ready to install apptest_inst_b",
                                                Created("apptest_inst_b")}));
    QCOMPARE(server_.Column("SELECT s FROM apptest_inst_b.u ORDER BY s"), (std::vector<std::string>{"x", "y"}));
    QVERIFY(server_.Column("SHOW DATABASES LIKE 'apptest_inst_a'").empty());
  }

  void EachFailureIsWarnedAndTheNextItemFollows() {
    TWindowRig& rig = StartInstall("localhost",
                                   "[Install]\ndb1=apptest_inst_a\ndbfile1=/data/missing.zip\n"
                                   "sqlfile1=/data/missing.sql\nsqlfile2=/data/bad.sql\n");
    rig.CorvelFm.A_Connect->trigger();
    const std::vector<std::string> boxes = Boxes();
    // Eight boxes: index 0 is the first information, 1 is the announcement, then an engine message
    // and a warning for each of the three failing items.
    QCOMPARE(boxes.size(), std::size_t(8));
    QCOMPARE(boxes[1], std::string("Information: Ready to install apptest_inst_a"));
    // The engine's own message comes first, then the install run's warning.
    QVERIFY2(boxes[2].starts_with("message: ") && boxes[2].ends_with(" while expanding tables."), boxes[2].c_str());
    QCOMPARE(boxes[3], std::string("Warning: Database apptest_inst_a is not created. You may need to call Sorvane to "
                                   "install later."));
    // The error names the path resolved under the program folder, while the warning keeps the name
    // as the settings wrote it.
    QCOMPARE(boxes[4], "Error: " + program_ + "/data/missing.sql does not exist.");
    QCOMPARE(boxes[5], std::string("Warning: /data/missing.sql is not executed sucessfully. You might need to call "
                                   "Sorvane to run it again later."));
    QVERIFY2(boxes[6].starts_with("message: EDatabaseError--"), boxes[6].c_str());
    QCOMPARE(boxes[7], std::string("Warning: /data/bad.sql is not executed sucessfully. You might need to call "
                                   "Sorvane to run it again later."));
    QVERIFY(!rig.CorvelFm.isVisible());
  }

  void RefusedConnectionRetriedThenInstallsOnce() {
    TWindowRig& rig = RefusedOnce(true);
    // After the retry answer the window stays up with nothing installed, waiting for another
    // Connect.
    QCOMPARE(Boxes(), (std::vector<std::string>{kFirstInfo, kRetry}));
    QVERIFY(rig.CorvelFm.isVisible());

    rig.CorvelFm.PwdEd->clear();  // root's right password
    // This Connect succeeds, and the install runs once with no second retry box.
    rig.CorvelFm.A_Connect->trigger();
    QCOMPARE(Boxes(), (std::vector<std::string>{kFirstInfo, kRetry, "Information: Ready to install apptest_inst_b",
                                                Created("apptest_inst_b")}));
    QVERIFY(!rig.CorvelFm.isVisible());
  }

  void RefusedConnectionAnsweredNoEnds() {
    TWindowRig& rig = RefusedOnce(false);
    // Answering no ends install mode with this hint and creates nothing.
    QCOMPARE(Boxes(), (std::vector<std::string>{kFirstInfo, kRetry,
                                                "Information: You may need to create the database after you work "
                                                "out how to connect to the SQL server."}));
    QVERIFY(!rig.CorvelFm.isVisible());
    QVERIFY(server_.Column("SHOW DATABASES LIKE 'apptest_inst_b'").empty());
  }

  void RemoteHostNeedsNoSharedFolderWhenTheProgramCarriesTheRows() {
    TWindowRig& rig = StartInstall("127.0.0.1", "[Install]\ndb2=apptest_inst_b\ndbfile2=/data/two.zip\n");
    rig.CorvelFm.A_Connect->trigger();
    QCOMPARE(Boxes(), (std::vector<std::string>{kFirstInfo, "Information: Ready to install apptest_inst_b",
                                                Created("apptest_inst_b")}));
    QCOMPARE(server_.Column("SELECT s FROM apptest_inst_b.u ORDER BY s"), (std::vector<std::string>{"x", "y"}));
  }

  void DeclinedSharedFolderLeavesTheWindowForAnotherTry() {
    // The variable marks a sandbox whose server cannot see this computer's folders, where this
    // install could never succeed.
    if (std::getenv("SORVANE_SANDBOX_HIDDEN_FOLDERS")) QSKIP("the server cannot reach a folder of this computer");
    // Where the server reads the files itself, a server on another host needs a shared folder.
    TWindowRig& rig =
        StartInstall("127.0.0.1", "DataFiles=server\n[Install]\ndb2=apptest_inst_b\ndbfile2=/data/two.zip\n");
    // Declining the shared-folder question keeps both the connection and the window, so Connect
    // can be tried again.
    rig.dialogs.confirmAnswers = {false};
    rig.CorvelFm.A_Connect->trigger();
    QCOMPARE(Boxes().size(), std::size_t(3));
    QVERIFY(Boxes()[2].starts_with("Confirm: The remote SQL server need to access a shared folder."));
    QVERIFY(rig.CorvelFm.isVisible());
    QVERIFY(rig.CorvelFm.DBListBox->count() > 0);  // still connected
    QVERIFY(server_.Column("SHOW DATABASES LIKE 'apptest_inst_b'").empty());

    rig.dialogs.confirmAnswers = {true};
    // On the second try the answer is yes, and the queued input names a folder the server can
    // write to.
    rig.dialogs.inputAnswers = {server_.Folder("shared")};
    rig.CorvelFm.A_Connect->trigger();
    QCOMPARE(Boxes().back(), Created("apptest_inst_b"));
    QCOMPARE(server_.Column("SELECT s FROM apptest_inst_b.u ORDER BY s"), (std::vector<std::string>{"x", "y"}));
    QVERIFY(!rig.CorvelFm.isVisible());
  }
};

// Builds the test application and runs the private slots in the order they are declared.
QTEST_MAIN(InstallModeTest)
#include "InstallModeTest.moc"
