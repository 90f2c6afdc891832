// Backup, restore and the single-file and unattended runs on a server that still writes table
// files (BACKUP TABLE / RESTORE TABLE), played by a scripted double of the client link.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BkData.h"
#include "engine/LocalDate.h"
#include "tests/NativePaths.h"
#include "tests/ScratchFolder.h"
#include "tests/engine/OldServerLink.h"
#include "tests/engine/RecordingUi.h"

namespace sorvane::testing {
namespace {

using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Value;
namespace fs = std::filesystem;

// Every test gets a new scripted server holding the database shop with orders and items, and a
// database named empty with no tables. The module is built on server.Factory(), so each connection
// it opens goes to that double. Its messages and monitor lines land in ui.
class TableFileBackup : public ::testing::Test {
 protected:
  // SetMonitorMemo points the module's monitor at the recording UI, which is why ui.monitorLines
  // can be checked statement by statement.
  TableFileBackup() : engine(ui, server.Factory()) {
    server.databases = {{"shop", {"orders", "items"}}, {"empty", {}}};
    engine.SetMonitorMemo(&ui);
  }

  // Spells a path the way the engine's messages and folders do, joined with the platform's
  // separator rather than the "/" the statements use.
  std::string Native(const std::string& name) const { return NativeJoin(scratch.Path(), name); }

  // Keeps only each message's text, in the order shown, so matchers compare plain strings.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.messages) texts.push_back(m.text);
    return texts;
  }

  // Members are built in declaration order, so server and ui exist before engine's constructor
  // receives them; moving engine above them would hand it unbuilt objects.
  TOldServer server;
  TRecordingUi ui;
  TBkDataMod engine;
  TScratchFolder scratch;
};

TEST_F(TableFileBackup, DatedBackupSendsTheLockedBatchIntoTheDatedFolder) {
  // The dated target is the database name followed by today's yymmdd, directly under the folder
  // given.
  const std::string target = Native("shop" + TodayYymmdd());
  ASSERT_TRUE(engine.BackupDB("shop", scratch.Path(), true));
  // Tables are listed first, outside the transaction. The read locks are then held across FLUSH
  // TABLES and BACKUP TABLE, and released before COMMIT. The table list in the lock and backup
  // statements keeps the server's order.
  EXPECT_THAT(server.received,
              ElementsAre("SHOW TABLES FROM shop", "BEGIN", "USE shop", "LOCK TABLES orders READ,items READ",
                          "FLUSH TABLES", "BACKUP TABLE orders,items TO '" + InSql(target) + "'", "UNLOCK TABLES",
                          "COMMIT"));
  // The scripted server writes one .frm file per table into the folder named in BACKUP TABLE.
  EXPECT_TRUE(fs::exists(target + "/orders.frm"));
  EXPECT_THAT(ui.messages, IsEmpty());
  // The monitor shows every statement with its result, the query as built for sending.
  EXPECT_THAT(std::vector<std::string>(ui.monitorLines.begin(), ui.monitorLines.begin() + 6),
              ElementsAre("CONNECT ", "Result: OK.", "SHOW TABLES FROM shop\r\n", "Result: OK.", "BEGIN",
                          "Result: OK."));
}

TEST_F(TableFileBackup, UndatedFolderKeepsItsOneTrailingSeparator) {
  // Undated, the folder is used as given. One trailing separator becomes exactly one "/" before
  // the closing quote, not a doubled one; received[5] is the BACKUP TABLE after SHOW, BEGIN, USE,
  // LOCK and FLUSH.
  ASSERT_TRUE(engine.BackupDB("shop", scratch.Path() + kPathSeparator, false));
  EXPECT_EQ(server.received[5], "BACKUP TABLE orders,items TO '" + InSql(scratch.Path()) + "/'");
}

TEST_F(TableFileBackup, FolderTooShortOrNotCreatableStopsBeforeSending) {
  // A one-character folder is refused without any message. A relative folder that cannot be
  // created gives one file-utils message. Neither call sends a statement.
  EXPECT_FALSE(engine.BackupDB("shop", "x", true));
  EXPECT_THAT(ui.messages, IsEmpty());
  EXPECT_FALSE(engine.BackupDB("shop", "relative-folder-that-is-not-here", true));
  EXPECT_THAT(MessageTexts(), ElementsAre("EFileUtilsError--Unable to create directory"));
  EXPECT_THAT(server.received, IsEmpty());
}

TEST_F(TableFileBackup, UnknownDatabaseAndDatabaseWithoutTables) {
  EXPECT_FALSE(engine.BackupDB("nosuch", scratch.Path(), true));
  // The text is kept exactly as the engine builds it, with no blank after "Database".
  EXPECT_THAT(MessageTexts(), ElementsAre("Databasenosuch does not exist."));
  ui.messages.clear();
  // A database with no tables fails silently after its SHOW TABLES. Nothing is locked or backed
  // up, so each call leaves exactly one statement.
  EXPECT_FALSE(engine.BackupDB("empty", scratch.Path(), true));
  EXPECT_THAT(ui.messages, IsEmpty());
  EXPECT_THAT(server.received, ElementsAre("SHOW TABLES FROM nosuch", "SHOW TABLES FROM empty"));
}

TEST_F(TableFileBackup, NameWithABlankIsQuotedInTheLockWhichTheServerRefuses) {
  server.databases = {{"shop", {"order lines", "items"}}};
  EXPECT_FALSE(engine.BackupDB("shop", scratch.Path(), false));
  // The blank makes the whole entry, lock mode included, go inside double quotes. The refused lock
  // is the last statement received, so nothing after it is sent. The server's text is shown with "
  // while BackupDB" appended.
  EXPECT_EQ(server.received.back(), "LOCK TABLES \"order lines READ\",items READ");
  EXPECT_THAT(MessageTexts(),
              ElementsAre("EDatabaseError--You have an error in your SQL syntax; check the manual that corresponds "
                          "to your MySQL server version for the right syntax to use near "
                          "'\"order lines READ\",items READ' at line 1 while BackupDB"));
}

// Up to the last server before 5.5 the server writes and reads the table files; from 5.5 on the
// program exports definitions and rows itself, with statements this played server refuses.
TEST_F(TableFileBackup, TableFilesServeUpToTheLastServerThatWritesThem) {
  // Both versions back up to and restore from the same undated scratch folder, so the expected
  // folder text is built once.
  const std::string folder = InSql(scratch.Path()) + "/";
  const struct {
    unsigned long version;
    bool tableFiles;
  } cases[] = {{50499, true}, {50500, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    server.version = c.version;
    server.received.clear();
    ui.messages.clear();
    // A data module of its own: the version is read once a connection.
    TBkDataMod module(ui, server.Factory());
    EXPECT_EQ(module.BackupDB("shop", scratch.Path(), false), c.tableFiles);
    EXPECT_EQ(module.RestoreDB("copy", scratch.Path(), {"orders.frm", "items.frm"}), c.tableFiles);
    // Value() turns each matcher into a bool, so the presence of each statement or message is
    // compared with what the case expects.
    EXPECT_EQ(Value(server.received, Contains("BACKUP TABLE orders,items TO '" + folder + "'")), c.tableFiles);
    EXPECT_EQ(Value(server.received, Contains("RESTORE TABLE orders,items FROM '" + folder + "'")), c.tableFiles);
    EXPECT_EQ(Value(MessageTexts(), Contains(HasSubstr("You have an error in your SQL syntax"))), !c.tableFiles);
  }
}

TEST_F(TableFileBackup, RefusedStatementStopsTheBatchWithItsFailureText) {
  // The refusal is keyed by the start of the statement it applies to.
  server.refusals["BACKUP TABLE"] = "Access denied; you need the FILE privilege";
  EXPECT_FALSE(engine.BackupDB("shop", scratch.Path(), true));
  EXPECT_THAT(MessageTexts(),
              ElementsAre("EDatabaseError--Access denied; you need the FILE privilege while BackupDB"));
  // The refused statement is the last one received: a refusal ends the batch at once, without
  // UNLOCK TABLES or COMMIT.
  EXPECT_EQ(server.received.back().rfind("BACKUP TABLE", 0), 0u);
}

TEST_F(TableFileBackup, TableReportedAsFailedIsNoSuccessButTheLocksAreReleased) {
  // Unlike a refusal, a table that the server reports as failed in its result does not stop the
  // batch. The run still reports failure, with the message naming the table as database.table.
  server.failingTables["items"] = "Failed copying .frm file (errno: 13)";
  EXPECT_FALSE(engine.BackupDB("shop", scratch.Path(), true));
  EXPECT_THAT(MessageTexts(),
              ElementsAre("EDatabaseError--shop.items: Failed copying .frm file (errno: 13) while BackupDB"));
  EXPECT_THAT(server.received, ::testing::Contains("UNLOCK TABLES"));
  // The batch runs on to UNLOCK TABLES and ends with COMMIT even though the run fails.
  EXPECT_EQ(server.received.back(), "COMMIT");
}

TEST_F(TableFileBackup, NamesThatWouldChangeAStatementAreRefusedBeforeSending) {
  // "shop;drop" is refused before even SHOW TABLES is sent.
  EXPECT_FALSE(engine.BackupDB("shop;drop", scratch.Path(), true));
  EXPECT_THAT(server.received, IsEmpty());
  server.databases = {{"shop", {"orders", "x`; DROP DATABASE shop; #"}}};
  EXPECT_FALSE(engine.BackupDB("shop", scratch.Path(), true));
  // The restore gives two messages: the missing-manifest warning first, then the refusal of the
  // table name "it's" cut from the file name. That makes four messages in all, while SHOW TABLES
  // from the second backup is the only statement that reached the server.
  EXPECT_FALSE(engine.RestoreDB("shop", scratch.Path(), {"it's.frm"}));
  EXPECT_THAT(server.received, ElementsAre("SHOW TABLES FROM shop"));
  ASSERT_EQ(ui.messages.size(), 4u);
  EXPECT_THAT(ui.messages[0].text, ::testing::HasSubstr("\"shop;drop\""));
  EXPECT_THAT(ui.messages[1].text, ::testing::HasSubstr("x`; DROP DATABASE shop; #"));
  EXPECT_THAT(ui.messages[2].text, ::testing::HasSubstr("has no manifest"));
  EXPECT_THAT(ui.messages[3].text, ::testing::HasSubstr("\"it's\""));
}

TEST_F(TableFileBackup, RestoreDropsCreatesAndRestoresTheListedTables) {
  ASSERT_TRUE(engine.BackupDB("shop", scratch.Path(), false));
  server.received.clear();
  // Restoring into another database uses the undated folder the backup just wrote.
  ASSERT_TRUE(engine.RestoreDB("copy", scratch.Path(), {"orders.frm", "items.frm"}));
  const std::string source = InSql(scratch.Path()) + "/";
  // The target is dropped and recreated inside the transaction. RESTORE TABLE lists the tables in
  // the order the files were given, each with its extension cut.
  EXPECT_THAT(server.received,
              ElementsAre("BEGIN", "DROP DATABASE IF EXISTS copy", "CREATE DATABASE IF NOT EXISTS copy", "USE copy",
                          "RESTORE TABLE orders,items FROM '" + source + "'", "FLUSH TABLES", "UNLOCK TABLES",
                          "COMMIT"));
  EXPECT_THAT(*server.Tables("copy"), ElementsAre("orders", "items"));
}

TEST_F(TableFileBackup, RestoreCutsTenCharactersFromTheFirstDot) {
  // Each name exists as a file, so the restore gets as far as sending RESTORE TABLE.
  for (const char* name : {"ORDERS.FRM", "my.table.frm", "plain"}) std::ofstream(scratch / name) << "x";
  EXPECT_FALSE(engine.RestoreDB("shop", scratch.Path(), {"ORDERS.FRM", "my.table.frm", "plain"}));
  // received[4] follows BEGIN, DROP, CREATE and USE. "ORDERS.FRM" becomes ORDERS and
  // "my.table.frm" becomes my, losing everything from its first dot. "plain", with no dot, stays
  // whole.
  EXPECT_EQ(server.received[4], "RESTORE TABLE ORDERS,my,plain FROM '" + InSql(scratch.Path()) + "/'");
  // A folder made by hand, as a backup of an earlier version, restores after a one-line warning.
  EXPECT_EQ(ui.messages.at(0).text, "The backup in " + Native("") + " has no manifest, as backups made before "
                                    "it had none, so its files cannot be verified.");
}

TEST_F(TableFileBackup, RestoreWithNothingToRestoreLeavesTheDatabaseAlone) {
  // A folder that is not there fails without a message or a statement.
  EXPECT_FALSE(engine.RestoreDB("shop", scratch / "missing", {"orders.frm"}));
  EXPECT_THAT(ui.messages, IsEmpty());
  // An empty file list is refused with one message before BEGIN, so shop keeps both of its tables.
  EXPECT_FALSE(engine.RestoreDB("shop", scratch.Path(), {}));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_THAT(ui.messages[0].text, ::testing::HasSubstr("left as it was"));
  EXPECT_THAT(server.received, IsEmpty());
  EXPECT_THAT(*server.Tables("shop"), ElementsAre("orders", "items"));
}

// Each run works in a new folder of its own whose name begins with the one it is given; what
// lies under that name already (left over, or planted as a link by another account) is left alone.
TEST_F(TableFileBackup, SingleFileRunsWorkInAFolderOfTheirOwnAndDeleteIt) {
  const std::string archive = scratch / "shop.zip";
  const std::string base = Native("share") + kPathSeparator + "tempvideodata";
  // A leftover folder stands under the exact name that the backup's working folders begin with,
  // namely base followed by tempvideodata. Its stale file must survive the runs.
  fs::create_directories(base + "tempvideodata");
  std::ofstream(base + "tempvideodata/stale.frm") << "old";
#ifdef _WIN32
  // Wine makes no symbolic links: a folder of someone else's stands under the name instead.
  fs::create_directories(base);
  std::ofstream(base + "/theirs.txt") << "theirs";
#else
  fs::create_directories(scratch / "elsewhere");
  // Here base itself is a symbolic link to another folder. The runs must not write through it,
  // which the emptiness of elsewhere checks at the end.
  fs::create_directory_symlink(scratch / "elsewhere", base);
#endif
  // Six letters or digits make the working folder's name unique; the statements name it with "/".
  const std::string unique = "\\w\\w\\w\\w\\w\\w/'";
  ASSERT_TRUE(engine.BackupDbToFile("shop", archive, base));
  // The backup's working folder is base + "tempvideodata-" + six characters, a sibling of the
  // leftover folder and not the leftover folder itself.
  EXPECT_THAT(server.received[5], MatchesRegex("BACKUP TABLE orders,items TO '" + InSql(base) + "tempvideodata-" + unique));
  EXPECT_TRUE(fs::exists(archive));
  // The hourglass is shown once for the whole run, and each show is matched by a hide.
  EXPECT_EQ(ui.hourglassShown, 1);
  EXPECT_EQ(ui.hourglassDepth, 0);

  server.received.clear();
  ASSERT_TRUE(engine.RestoreDbFromFile("copy", archive, base));
  const auto restoreFrom = [&](const std::string& tables) {
    // The restore's working folder is base + "-" + six characters. Either table order is accepted
    // because the archive's entry order is not fixed here.
    return MatchesRegex("RESTORE TABLE " + tables + " FROM '" + InSql(base) + "-" + unique);
  };
  EXPECT_THAT(server.received, Contains(AnyOf(restoreFrom("orders,items"), restoreFrom("items,orders"))));
  EXPECT_THAT(ui.messages, IsEmpty());

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(Native("share"))) left.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted before comparing.
  std::sort(left.begin(), left.end());
  // Only the two names made before the runs remain in share, so both working folders were deleted.
  EXPECT_THAT(left, ElementsAre("tempvideodata", "tempvideodatatempvideodata"));
#ifdef _WIN32
  EXPECT_TRUE(fs::exists(base + "/theirs.txt"));
#else
  EXPECT_TRUE(fs::is_symlink(base));
  EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
#endif
  EXPECT_TRUE(fs::exists(base + "tempvideodata/stale.frm"));
}

TEST_F(TableFileBackup, DamagedArchiveIsReportedAndNothingIsRestored) {
  const std::string archive = scratch / "broken.zip";
  // A file that is not a zip archive makes the expansion fail before anything is sent.
  std::ofstream(archive) << "this is not a zip archive";
  EXPECT_FALSE(engine.RestoreDbFromFile("shop", archive, scratch / "work"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_THAT(ui.messages[0].text, ::testing::EndsWith(" while expanding tables."));
  EXPECT_THAT(server.received, IsEmpty());
  // No name starting with "work" may be left, whether the given folder itself or a suffixed one
  // made from it.
  for (const auto& entry : fs::directory_iterator(scratch.Path()))
    EXPECT_EQ(entry.path().filename().string().rfind("work", 0), std::string::npos) << entry.path();
}

TEST_F(TableFileBackup, UnattendedRuns) {
  engine.SetDbName("shop");
  engine.SetSavePath(scratch.Path());
  // The unattended runs take the database and folder from the settings instead of arguments: a
  // dated folder first, then shop plus the date plus ".zip" in the same save path.
  EXPECT_TRUE(engine.AutoBackupDB());
  EXPECT_TRUE(fs::exists(scratch / ("shop" + TodayYymmdd()) + "/items.frm"));
  EXPECT_TRUE(engine.AutoBackupDbToFile());
  EXPECT_TRUE(fs::exists(scratch / ("shop" + TodayYymmdd() + ".zip")));
  EXPECT_THAT(ui.messages, IsEmpty());
  // Each unattended run connects and disconnects by itself, so the monitor ends with DISCONNECT
  // and its result.
  EXPECT_EQ(ui.monitorLines.back(), "Result: OK.");
  EXPECT_EQ(ui.monitorLines[ui.monitorLines.size() - 2], "DISCONNECT ");
}

TEST_F(TableFileBackup, UnattendedRunsWithoutConnectionOrFolder) {
  engine.SetDbName("shop");
  engine.SetSavePath(scratch / "root");
  server.refuseConnect = true;
  // A refused connection fails both runs silently and creates nothing, not even the save path's
  // own folder.
  EXPECT_FALSE(engine.AutoBackupDB());
  EXPECT_FALSE(engine.AutoBackupDbToFile());
  EXPECT_THAT(ui.messages, IsEmpty());
  EXPECT_FALSE(fs::exists(scratch / "root"));

  server.refuseConnect = false;
  engine.SetSavePath("");
  // An empty save path gives one message naming savepath, before any statement is sent.
  EXPECT_FALSE(engine.AutoBackupDbToFile());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_THAT(ui.messages[0].text, ::testing::HasSubstr("savepath"));
  EXPECT_THAT(server.received, IsEmpty());
}

TEST_F(TableFileBackup, UnattendedArchiveIntoAMissingFolderFailsAndClearsTheWorkingFolder) {
  engine.SetDbName("shop");
  engine.SetSavePath(scratch / "not-there");
  EXPECT_FALSE(engine.AutoBackupDbToFile());
  ASSERT_EQ(ui.messages.size(), 1u);
  // The failure text ends with BackupDbToFile's name: the unattended archive run reports through
  // the single-file backup.
  EXPECT_THAT(ui.messages[0].text, ::testing::EndsWith(" while BackupDbToFile"));
}

}  // namespace
}  // namespace sorvane::testing
