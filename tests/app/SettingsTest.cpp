// The settings file: defaults, the reading rules, and saves that keep what they do not write.
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "app/Settings.h"
#include "app/SettingsFile.h"
#include "tests/TestFiles.h"

using namespace sorvane;

// Checks how the settings file is read and written, using one file in a temporary folder that init
// deletes before each test, so every case starts with no file. ReadSettings takes the file path
// and the save folder to use when the file names none. WriteSettings rewrites only the keys it
// owns and leaves other lines, comments and sections as they were. IntegerOfText, the integer rule
// the reader applies to numeric keys, is checked on its own against a table of texts. Each save
// test reads the result back both as raw text and through ReadSettings, so the writer and the
// reader have to agree.
class SettingsTest : public QObject {
  Q_OBJECT

 private:
  // Created once for the whole test object and removed with it; between tests only the settings
  // file inside it is reset.
  QTemporaryDir folder_;
  std::string Path() const { return folder_.filePath("sorvane.ini").toStdString(); }

 private slots:
  // std::filesystem::remove returns false instead of throwing when the file is absent, so tests
  // that never wrote a file also start cleanly.
  void init() { std::filesystem::remove(Path()); }

  // The rows allow one optional sign, then decimal digits or a 0x or 0X prefix with hex digits,
  // covering the whole text and fitting in int. For example, 2147483647 is the largest int and is
  // kept, while 2147483648 is one past it and is rejected instead of wrapping.
  void IntegerOfTextReadsDecimalAndHex_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // -999: not an integer
    QTest::newRow("decimal") << "12" << 12;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("hex") << "0x1F" << 31;
    QTest::newRow("hex capital X") << "0X10" << 16;
    QTest::newRow("negative hex") << "-0x10" << -16;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("too large") << "2147483648" << -999;
    QTest::newRow("word") << "yes" << -999;
    QTest::newRow("empty") << "" << -999;
    QTest::newRow("0x alone") << "0x" << -999;
    QTest::newRow("trailing text") << "1a" << -999;
    QTest::newRow("double sign") << "--1" << -999;
    QTest::newRow("sign after 0x") << "0x-1" << -999;
  }
  void IntegerOfTextReadsDecimalAndHex() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    // value_or turns a rejected text, an empty optional, into the -999 marker, so accepted and
    // rejected rows share one comparison; no row may expect -999 as a real value.
    QCOMPARE(IntegerOfText(text.toStdString()).value_or(-999), expected);
  }

  // With no file the reader gives host localhost, login root and the second argument as save
  // folder; of the three flags only keepPrevious starts on.
  void MissingFileGivesDefaults() {
    const TSettings settings = ReadSettings(Path(), "/home/someone/MySqlBackup");
    QCOMPARE(settings.host, std::string("localhost"));
    QCOMPARE(settings.login, std::string("root"));
    QCOMPARE(settings.savePath, std::string("/home/someone/MySqlBackup"));
    QCOMPARE(settings.dbName, std::string());
    QCOMPARE(settings.password, std::string());
    QVERIFY(!settings.proMode);
    QVERIFY(!settings.singleBkFile);
    QVERIFY(settings.keepPrevious);
    // The engine takes the empty texts as TLS when the server offers it and the program's data files.
    QCOMPARE(settings.tlsMode + settings.tlsCaFile + settings.dataFiles + settings.connections, std::string());
    // Joining the six install fields checks that all of them are empty at once: any non-empty
    // field makes the joined text non-empty.
    QCOMPARE(settings.install.db1 + settings.install.dbFile1 + settings.install.db2 + settings.install.dbFile2 +
                 settings.install.sqlFile1 + settings.install.sqlFile2,
             std::string());
  }

  // Section and key names here differ in case from what the program writes (GENERAL, HOST,
  // install, TLSCAFILE), so the reader must match names without regard to case; the leading
  // semicolon line is a comment.
  void HandMadeFileIsReadByItsRules() {
    WriteText(Path(),
              "; prepared by hand\n"
              "[GENERAL]\n"
              "HOST=db.example\n"
              "Login=admin\n"
              "DbName=shop\n"
              "SavePath=/srv/backup\n"
              "promode=0x1\n"
              "singlebkfile=yes\n"
              "KeepPrevious=0\n"
              "password=damaged!!\n"
              "tlsmode=verify\n"
              "TLSCAFILE=/etc/ssl/db-ca.pem\n"
              "datafiles=server\n"
              "connections=4\n"
              "[install]\n"
              "DB1=first\n"
              "dbFile1=/data/first.zip\n"
              "sqlfile2=/scripts/two.sql\n");
    const TSettings settings = ReadSettings(Path(), "unused");
    QCOMPARE(settings.host, std::string("db.example"));
    QCOMPARE(settings.login, std::string("admin"));
    QCOMPARE(settings.dbName, std::string("shop"));
    QCOMPARE(settings.savePath, std::string("/srv/backup"));
    // 0x1 goes through the hex rule and reads as 1, which turns pro mode on.
    QVERIFY(settings.proMode);
    QVERIFY(!settings.singleBkFile);  // a word is not an integer: the default
    QVERIFY(!settings.keepPrevious);
    // A password value the reader cannot use, such as this one, comes back empty, not as the raw
    // text, and the rest of the file is still read.
    QCOMPARE(settings.password, std::string());
    QCOMPARE(settings.tlsMode, std::string("verify"));
    QCOMPARE(settings.tlsCaFile, std::string("/etc/ssl/db-ca.pem"));
    QCOMPARE(settings.dataFiles, std::string("server"));
    QCOMPARE(settings.connections, std::string("4"));
    QCOMPARE(settings.install.db1, std::string("first"));
    QCOMPARE(settings.install.dbFile1, std::string("/data/first.zip"));
    QCOMPARE(settings.install.sqlFile2, std::string("/scripts/two.sql"));
    QCOMPARE(settings.install.db2, std::string());
  }

  // The reader keeps the first 2047 characters of a value, so 3000 h characters come back as 2047.
  void LongValueIsCutTo2047Characters() {
    WriteText(Path(), "[General]\nhost=" + std::string(3000, 'h') + "\n");
    QCOMPARE(ReadSettings(Path(), "").host, std::string(2047, 'h'));
  }

  // The save edits the file in place: comments, keys it does not own (dbname, Promode) and the
  // whole Install section survive, and HOST keeps the file's spelling with only its value changed.
  void SaveKeepsEverythingItDoesNotWrite() {
    WriteText(Path(),
              "; prepared by hand\n"
              "[General]\n"
              "dbname=shop\n"
              "; shows the console\n"
              "Promode=1\n"
              "HOST=old.example\n"
              "[Install]\n"
              "db1=first\n"
              "dbfile1=/data/first.zip\n"
              "; the end\n");
    // Designated initializers must follow the order in which TSettings declares its members, so
    // the fields are listed in that order.
    WriteSettings(Path(), {.host = "new.example", .login = "admin", .savePath = "/srv/b", .singleBkFile = true,
                           .password = ""});
    const std::string text = ReadText(Path());
    for (const char* kept : {"; prepared by hand", "dbname=shop", "; shows the console", "Promode=1", "[Install]",
                             "db1=first", "dbfile1=/data/first.zip", "; the end"})
      QVERIFY2(text.find(kept) != std::string::npos, kept);
    QVERIFY2(text.find("HOST=new.example") != std::string::npos, text.c_str());
    // The old host must be gone entirely, which shows the save replaces the line and does not add
    // a second host key.
    QVERIFY(text.find("old.example") == std::string::npos);

    const TSettings settings = ReadSettings(Path(), "");
    QCOMPARE(settings.host, std::string("new.example"));
    QCOMPARE(settings.login, std::string("admin"));
    QCOMPARE(settings.savePath, std::string("/srv/b"));
    QVERIFY(settings.singleBkFile);
    // Pro mode and the database name were not written, so their values come from the kept lines.
    QVERIFY(settings.proMode);
    QCOMPARE(settings.dbName, std::string("shop"));
    QCOMPARE(settings.install.dbFile1, std::string("/data/first.zip"));

    // Saving again changes nothing more: the file does not grow.
    WriteSettings(Path(), {.host = "new.example", .login = "admin", .savePath = "/srv/b", .singleBkFile = true,
                           .password = ""});
    // The whole text is compared, so a second save of the same values must leave the file byte for
    // byte as the first save did.
    QCOMPARE(ReadText(Path()), text);
  }

  // The reader's own bookkeeping section must not swallow a line of the file that looks like it.
  void SaveKeepsAnyLineOfTheFileAsItWas() {
    // The header and the key carry a control character in their names; the file must still treat
    // them as an ordinary unknown section and key.
    const std::string odd = "[\x01trailing lines]\ndbname=shop\nSingle[\x01trailing lines]=2\n";
    WriteText(Path(), "[General]\nhost=h\n" + odd + "; the end\n");
    // This dbname sits outside [General], so it must not be read as the database name, either
    // before or after the save.
    QCOMPARE(ReadSettings(Path(), "").dbName, std::string());
    WriteSettings(Path(), {.host = "h", .login = "l", .savePath = "/s", .singleBkFile = false, .password = ""});
    const std::string text = ReadText(Path());
    QVERIFY2(text.find(odd) != std::string::npos, text.c_str());
    // The final comment stays last, which shows the save adds nothing after the unknown section.
    QVERIFY2(text.ends_with("; the end\n"), text.c_str());
    QCOMPARE(ReadSettings(Path(), "").dbName, std::string());
  }

  void SavedPasswordIsEncipheredAndReadsBack() {
    WriteSettings(Path(), {.host = "h", .login = "l", .savePath = "/s", .singleBkFile = false, .password = "s3cret"});
    const std::string text = ReadText(Path());
    // The plain password must not appear anywhere in the file, yet ReadSettings must return it, so
    // writer and reader must use the same cipher.
    QVERIFY(text.find("s3cret") == std::string::npos);
    // A false flag is stored as 0 under the spelling SingleBkFile.
    QVERIFY(text.find("SingleBkFile=0") != std::string::npos);
    QCOMPARE(ReadSettings(Path(), "").password, std::string("s3cret"));

    // An empty box replaces the stored password with an empty value.
    WriteSettings(Path(), {.host = "h", .login = "l", .savePath = "/s", .singleBkFile = false, .password = ""});
    // An empty password is written as an empty value, not as an enciphered empty text, and it
    // reads back empty.
    QVERIFY(ReadText(Path()).find("password=\n") != std::string::npos);
    QCOMPARE(ReadSettings(Path(), "").password, std::string());
  }

  void NewFileStartsWithItsFirstSection() {
    WriteSettings(Path(), {.host = "h", .login = "l", .savePath = "/s", .singleBkFile = false, .password = ""});
    const std::string text = ReadText(Path());
    // Starting a new file with the [General] header puts the keys the save writes in the section
    // the reader searches.
    QVERIFY2(text.starts_with("[General]\n"), text.c_str());
  }

  void NewFileIsForItsOwnerOnly() {
    WriteSettings(Path(), {.host = "h", .login = "l", .savePath = "/s", .singleBkFile = false, .password = "p"});
    using std::filesystem::perms;
    // Masking with perms::all drops the set-user, set-group and sticky bits, leaving only the nine
    // permission bits; these must be owner read and write with nothing for group or others,
    // because the file holds the password.
    const perms mode = std::filesystem::status(Path()).permissions() & perms::all;
    QCOMPARE(static_cast<int>(mode), static_cast<int>(perms::owner_read | perms::owner_write));
  }

  void UnwritableFileRaisesUnableToWrite() {
    // The parent folder does not exist, so opening the file for writing has to fail.
    const std::string path = folder_.filePath("no-such-folder/sorvane.ini").toStdString();
    try {
      WriteSettings(path, {.host = "h", .login = "l", .savePath = "/s", .singleBkFile = false, .password = ""});
      // QFAIL ends the test, so it is reached only when WriteSettings returned without throwing.
      QFAIL("the save did not fail");
    } catch (const std::exception& failure) {
      // The message names the full path with no final period; the window adds the period when it
      // shows the message in its error box.
      QCOMPARE(std::string(failure.what()), "Unable to write to " + path);
    }
  }
};

// The settings code needs no widgets, so the test runs with a core application only.
QTEST_GUILESS_MAIN(SettingsTest)
#include "SettingsTest.moc"
