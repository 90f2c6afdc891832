// The status line's texts, the progress line and the work gauge shared between threads.
#include <QtTest>
#include <thread>
#include <vector>

#include "app/WorkGauge.h"
#include "app/WorkStatus.h"

Q_DECLARE_METATYPE(std::vector<sorvane::TWorkOutcome>)
Q_DECLARE_METATYPE(std::vector<sorvane::TDatabaseReports>)
Q_DECLARE_METATYPE(sorvane::TProgress)

using namespace sorvane;
using namespace std::chrono_literals;
using TEnd = TWorkOutcome::TEnd;

class WorkStatusTest : public QObject {
  Q_OBJECT

 private slots:
  // ConnectedStatus writes the numeric server version in dotted form, and the cases fit major = v
  // / 10000, minor = v / 100 % 100, patch = v % 100. For example, 101119 gives 10.11.19 and 50540
  // gives 5.5.40. RefusedStatus puts the server's message after a fixed prefix, unchanged.
  void ConnectionTexts() {
    QCOMPARE(ConnectedStatus("db.example", 101119), std::string("Connected to db.example (server 10.11.19)"));
    QCOMPARE(ConnectedStatus("h", 50540), std::string("Connected to h (server 5.5.40)"));
    QCOMPARE(RefusedStatus("Access denied for user 'x'@'localhost'"),
             std::string("Connection refused: Access denied for user 'x'@'localhost'"));
  }

  // Durations appear with one decimal place, so 12.34 s reads 12.3 and 0.04 s reads 0.0. The
  // restore row expects no time even though its outcome carries 3 s. Failed and stopped outcomes
  // are named, while skipped ones are left out, and the parts are joined with "; ". A list with
  // only skipped outcomes gives an empty string.
  void WorkTexts_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<std::vector<TWorkOutcome>>("outcomes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one backup") << "backup" << std::vector<TWorkOutcome>{{TEnd::Done, "shop", "/b/shop251213", 12.34s}}
                                << "shop backed up to /b/shop251213 in 12.3 s";
    QTest::newRow("restore") << "restore" << std::vector<TWorkOutcome>{{TEnd::Done, "shop", "/b/shop251213", 3s}}
                             << "shop restored from /b/shop251213";
    QTest::newRow("script") << "script" << std::vector<TWorkOutcome>{{TEnd::Done, "/s/fill.sql", "", 0.04s}}
                            << "/s/fill.sql run in 0.0 s";
    QTest::newRow("one failed, one stopped, one skipped")
        << "backup"
        << std::vector<TWorkOutcome>{{TEnd::Done, "a", "/b/a", 1s},
                                     {TEnd::Failed, "b", "/b/b", 0s},
                                     {TEnd::Skipped, "c", "", 0s},
                                     {TEnd::Stopped, "d", "/b/d", 0s}}
        << "a backed up to /b/a in 1.0 s; b: backup failed; d: backup stopped";
    QTest::newRow("all skipped") << "backup" << std::vector<TWorkOutcome>{{TEnd::Skipped, "c", "", 0s}} << "";
  }
  void WorkTexts() {
    QFETCH(QString, operation);
    QFETCH(std::vector<TWorkOutcome>, outcomes);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(WorkStatus(operation.toStdString(), outcomes)), expected);
  }

  // The count covers tables that have reports, so database "c" with no tables adds nothing, and
  // one table takes the singular. A remark shared by several tables appears once, after their
  // names in order. A table's database prefix is dropped only when a single database is reported.
  void MaintenanceTexts_data() {
    const std::string refused = "The storage engine for the table doesn't support repair";
    QTest::addColumn<std::vector<TDatabaseReports>>("databases");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all well") << std::vector<TDatabaseReports>{{"shop", {{"shop.a", {}}, {"shop.b", {}}}}}
                              << "Repair: 2 tables";
    QTest::newRow("one table") << std::vector<TDatabaseReports>{{"shop", {{"shop.a", {}}}}} << "Repair: 1 table";
    // One database: the tables without its name; the same remark once, naming every table.
    QTest::newRow("remarks grouped")
        << std::vector<TDatabaseReports>{{"shop", {{"shop.items", {refused}}, {"shop.log", {}},
                                                   {"shop.orders", {refused, "Table is marked as crashed"}}}}}
        << QString::fromStdString("Repair: 3 tables; items, orders: " + refused +
                                  "; orders: Table is marked as crashed");
    // Several databases: each table keeps its database's name.
    QTest::newRow("several databases")
        << std::vector<TDatabaseReports>{{"a", {{"a.t", {refused}}}}, {"b", {{"b.t", {refused}}}}, {"c", {}}}
        << QString::fromStdString("Repair: 2 tables; a.t, b.t: " + refused);
  }
  void MaintenanceTexts() {
    QFETCH(std::vector<TDatabaseReports>, databases);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(MaintenanceStatus("Repair", databases, false)), expected);
    // When the stopped flag is true, every report is ignored and only "<operation> stopped" is
    // left.
    QCOMPARE(MaintenanceStatus("Repair", databases, true), std::string("Repair stopped"));
  }

  // The share done comes from rows when rows are known: 100000 of 400000 is 0.25. Otherwise it
  // comes from tables: 1 of 4 is 0.25. Time left is elapsed × (1 − share) / share, so 10 s at 0.25
  // leaves 30 s, and 30 s at 0.25 leaves 90 s, shown as about 2 min. No estimate is shown when the
  // share is tiny or has reached 1. Rows beyond the total cap the share at 1.0.
  void ProgressLines_data() {
    QTest::addColumn<TProgress>("progress");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rows decide") << TProgress{"Backup", "shop", "items", 3, 10, 100000, 400000} << 10.0 << 0.25
                                 << "items, 3 of 10 tables, about 30 s left";
    QTest::newRow("tables without an estimate") << TProgress{"Repair", "shop", "", 1, 4, 0, 0} << 30.0 << 0.25
                                                << "1 of 4 tables, about 2 min left";
    QTest::newRow("too early to tell") << TProgress{"Backup", "shop", "items", 0, 10, 10, 400000} << 10.0
                                       << 10.0 / 400000 << "items, 0 of 10 tables";
    QTest::newRow("rows past the estimate") << TProgress{"Backup", "shop", "items", 9, 10, 500, 400} << 10.0 << 1.0
                                            << "items, 9 of 10 tables";
    QTest::newRow("nothing known") << TProgress{} << 10.0 << 0.0 << "";
  }
  void ProgressLines() {
    QFETCH(TProgress, progress);
    QFETCH(double, seconds);
    QFETCH(double, fraction);
    QFETCH(QString, expected);
    QCOMPARE(ShareDone(progress), fraction);
    // The elapsed time is passed as a duration in seconds held as a double, matching the data
    // column.
    QCOMPARE(QString::fromStdString(ProgressLine(progress, std::chrono::duration<double>(seconds))), expected);
  }

  // Many threads report at once; the window sees the latest once, and a new piece of work
  // forgets the stop asked of the last.
  void GaugeKeepsTheLatestReport() {
    // Right after Begin there is no report yet, so TakeFresh has nothing to hand out.
    TWorkGauge gauge;
    gauge.Begin();
    QVERIFY(!gauge.TakeFresh());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&gauge] {
        // Every thread's last report carries 10000 rows, so the latest report must show 10000,
        // whichever thread reports last.
        for (std::uint64_t rows = 1; rows <= 10000; ++rows) gauge.Report({"Backup", "shop", "t", 0, 4, rows, 10000});
      });
    for (auto& thread : threads) thread.join();
    const auto latest = gauge.TakeFresh();
    QVERIFY(latest);
    QCOMPARE(latest->rowsDone, std::uint64_t(10000));
    // Taking a report uses it up, so a second take with no report in between comes back empty.
    QVERIFY(!gauge.TakeFresh());
    gauge.RequestStop();
    QVERIFY(gauge.StopRequested());
    // Begin clears the stop request, so a stop asked for one piece of work does not cancel the
    // next.
    gauge.Begin();
    QVERIFY(!gauge.StopRequested());
  }
};

// QTEST_MAIN supplies main. The moc include is needed because this Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(WorkStatusTest)
#include "WorkStatusTest.moc"
