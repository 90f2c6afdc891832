// The program started where no desktop can show its window: every run but the unattended one says
// so in one sentence, and nothing of Qt's own complaints reaches the person.
#include <QtTest>

#include "app/Display.h"
#include "tests/app/ProgramRun.h"

using namespace sorvane;
using namespace sorvane::testing;

class ProgramStartTest : public QObject {
  Q_OBJECT

 private slots:
  void WithoutADesktopSaysWhatWorksThere_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("display");  // empty: none at all
    const QString unanswered = UnansweredDisplay();
    QTest::newRow("no display") << QStringList() << "";
    QTest::newRow("install mode") << QStringList{"i"} << "";
    QTest::newRow("another first argument") << QStringList{"about"} << "";
    QTest::newRow("display that does not answer") << QStringList() << unanswered;
    QTest::newRow("install mode, display that does not answer") << QStringList{"I"} << unanswered;
  }
  void WithoutADesktopSaysWhatWorksThere() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    const TProgramRun run = RunWithoutScreen(QStringLiteral(SORVANE_EXECUTABLE), arguments, display);
    QVERIFY2(run.finished, qPrintable(run.errors));
    QCOMPARE(run.status, 2);
    QCOMPARE(run.errors, QString::fromLatin1(kNoDesktopSentence) + QLatin1Char('\n'));
    for (const char* named : {"desktop", "sorvane-tool", "sorvane a"}) QVERIFY(run.errors.contains(QLatin1String(named)));
  }
};

QTEST_MAIN(ProgramStartTest)
#include "ProgramStartTest.moc"
