// The program's data files against the server's own: the same bytes for a column of every type,
// loaded back through LOAD DATA LOCAL, and refused where the server takes no local files.
#include <sys/stat.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/DataFileWriter.h"
#include "engine/ProgramDataFiles.h"
#include "sql/DbConnection.h"
#include "tests/TestFiles.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A column of every type the server has, and values at the edges of each: NULLs, the bytes the
// file escapes inside texts and binary values, NUL bytes in bit strings, zero dates, negative
// times, extreme numbers, non-ASCII text in several character sets, geometry, JSON. Neither way's
// file holds the invisible column (SELECT * leaves it out), so it keeps its default here.
constexpr char kEveryType[] =
    "(id INT PRIMARY KEY, ti TINYINT, si SMALLINT UNSIGNED, mi MEDIUMINT, bi BIGINT, bu BIGINT UNSIGNED,"
    " de DECIMAL(30,10), fl FLOAT, db DOUBLE, b1 BIT(1), b64 BIT(64), bo BOOL,"
    " da DATE, tm TIME(6), dt DATETIME(6), ts TIMESTAMP(6) NULL, yr YEAR,"
    " ch CHAR(10), vc VARCHAR(100) CHARACTER SET utf8mb4, l1 VARCHAR(20) CHARACTER SET latin1,"
    " bn BINARY(8), vb VARBINARY(50), tt TINYTEXT, tx TEXT, mt MEDIUMTEXT, lt LONGTEXT,"
    " tb TINYBLOB, bl BLOB, mb MEDIUMBLOB, lb LONGBLOB, en ENUM('a','b\\tc',''), st SET('x','y','z'),"
    " js JSON, ge GEOMETRY, pt POINT, ls LINESTRING, pg POLYGON, i4 INET4, i6 INET6, uu UUID,"
    " gc INT AS (ti * 2) VIRTUAL, hid INT INVISIBLE DEFAULT 7)";

constexpr char kEdgeRows[] =
    "(1, -128, 65535, -8388608, -9223372036854775808, 18446744073709551615,"
    " -12345678901234567890.0123456789, -3.40282e38, 1.7976931348623157e308, b'1', 0x00FF0D274E000100,"
    " TRUE, '0000-00-00', '-838:59:59.999999', '1000-01-01 00:00:00.000001', '2038-01-19 03:14:07.999999', 1901,"
    " 'a\\tb', 'tab\\there\\nline \\\\ back \\0 nul \\\\N', 'caf\\xE9',"
    " 0x5C0A0900, 0x00FF5C4E0A09, 'x', '\\r\\n', REPEAT('m', 70000), '\\\\N',"
    " 0x00, 0x0A0A, 0x5C5C, 0x09,  'b\\tc', 'x,z',"
    " '{\"k\": \"v\\\\tw\", \"n\": [1, 2.5e-3]}', ST_GeomFromText('POINT(1 2)'), POINT(0.1, -0.2),"
    " ST_GeomFromText('LINESTRING(0 0,1 1,2 1)'), ST_GeomFromText('POLYGON((0 0,3 0,3 3,0 0))'),"
    " '10.0.0.1', '::ffff:1.2.3.4', '123e4567-e89b-12d3-a456-426655440000', DEFAULT, DEFAULT),"
    "(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
    " NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
    " NULL, NULL, NULL, NULL, NULL, NULL, DEFAULT, DEFAULT),"
    "(3, 0, 0, 0, 0, 0, 0, -0.0, 1e-300, b'0', 0, FALSE, '2024-02-29', '00:00:00', '2024-02-29 23:59:59',"
    " '1970-01-01 00:00:01', 0, '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '[]',"
    " NULL, NULL, NULL, NULL, '0.0.0.0', '::', '00000000-0000-0000-0000-000000000000', DEFAULT, DEFAULT)";

class ProgramDataFiles : public EngineOnServer {
 protected:
  void SetUp() override {
    EngineOnServer::SetUp();
    database_.SetHost("127.0.0.1");
    database_.SetLogin("root");
    transact_.SetDatabase(&database_);
    transact_.Connect();
    transact_.ExecSql("USE " + db_);
  }
  void TearDown() override {
    database_.Disconnect();
    EngineOnServer::TearDown();
  }

  // The program's data file of the table, in the scratch folder.
  void WriteDataFileOf(const std::string& table) {
    ReadingStoredBytes(transact_, [&] { WriteDataFile(transact_, "SELECT * FROM " + table, scratch_ / (table + ".txt")); });
  }
  // Loads the table's data file from the scratch folder.
  void LoadDataFileOf(const std::string& table) {
    LoadDataFileLocally([this](const std::string& statement) { return transact_.ExecExact(statement); },
                        "LOAD DATA LOCAL INFILE '" + InSql(table + ".txt") + "' INTO TABLE " + table +
                            " CHARACTER SET binary");
  }
  // A file of the scratch folder as a statement names it: "/" between folders on every system,
  // as a "\" in a quoted text is an escape.
  std::string InSql(const std::string& name) const { return std::filesystem::path(scratch_ / name).generic_string(); }
  // The program's file of table t, loaded into a copy of t, gives t's rows back.
  void ExpectProgramFileLoadsBack() {
    Admin("CREATE TABLE " + db_ + ".copy LIKE " + db_ + ".t");
    std::filesystem::rename(scratch_ / "t.txt", scratch_ / "copy.txt");
    LoadDataFileOf("copy");
    EXPECT_EQ(AdminRows("CHECKSUM TABLE " + db_ + ".copy")[0][1], AdminRows("CHECKSUM TABLE " + db_ + ".t")[0][1]);
  }

  TDbConnection database_;
  TDbTransact transact_;
  TScratchFolder scratch_;
};

TEST_F(ProgramDataFiles, AreByteForByteTheServersFilesForEveryTypeAndLoadBack) {
  Admin(std::string("CREATE TABLE ") + db_ + ".t " + kEveryType);
  Admin(std::string("INSERT INTO ") + db_ + ".t (id, ti, si, mi, bi, bu, de, fl, db, b1, b64, bo, da, tm, dt, ts, yr,"
        " ch, vc, l1, bn, vb, tt, tx, mt, lt, tb, bl, mb, lb, en, st, js, ge, pt, ls, pg, i4, i6, uu, gc, hid) VALUES " +
        kEdgeRows);
  Admin("SELECT * FROM " + db_ + ".t INTO OUTFILE '" + InSql("server.txt") + "' CHARACTER SET binary");
  WriteDataFileOf("t");
  const std::string server = ReadText(scratch_ / "server.txt");
  ASSERT_GT(server.size(), 70000u);
  EXPECT_EQ(ReadText(scratch_ / "t.txt"), server);
  // The connection's own character set for results is back.
  transact_.ExecSql("SELECT @@character_set_results");
  EXPECT_NE(transact_.LastResult().rows.at(0).at(0), "binary");


  // INET4, INET6 and UUID values are written as text, which a plain load with CHARACTER SET binary
  // takes for their binary form and refuses (the restore reads them as text); every other type
  // loads back through the plain load.
  std::filesystem::remove(scratch_ / "t.txt");
  Admin("ALTER TABLE " + db_ + ".t DROP COLUMN i4, DROP COLUMN i6, DROP COLUMN uu");
  WriteDataFileOf("t");
  ASSERT_TRUE(ServerTakesLocalFiles(transact_));
  ExpectProgramFileLoadsBack();
}

TEST_F(ProgramDataFiles, BitValuesHoldingTabLineFeedOrBackslashLoadBackWhole) {
  // The server writes these bytes unescaped, so its own file splits the row; the program's loads.
  Admin("CREATE TABLE " + db_ + ".t (id INT, b BIT(24))");
  Admin("INSERT INTO " + db_ + ".t VALUES (1, 0x09), (2, 0x0A), (3, 0x5C), (4, 0x5C0A09), (5, 0), (6, 0x4E5C00)");
  WriteDataFileOf("t");
  using std::string_literals::operator""s;
  EXPECT_EQ(ReadText(scratch_ / "t.txt"), "1\t\0\0\\\t\n"s + "2\t\0\0\\\n\n"s + "3\t\0\0\\\\\n"s +
                                              "4\t\\\\\\\n\\\t\n"s + "5\t\0\0\0\n"s + "6\tN\\\\\0\n"s);
  ExpectProgramFileLoadsBack();
}

TEST_F(ProgramDataFiles, AreMadeWithTheUsersUmaskAndNeverOverwrite) {
  Admin("CREATE TABLE " + db_ + ".t (x INT)");
  Admin("INSERT INTO " + db_ + ".t VALUES (1)");
  std::vector<std::string> tables = {"t"};
#ifdef _WIN32
  // Windows keeps no mode bits (a new file takes its folder's access list), and Wine makes no
  // links: what stays is that a second backup into the same folder overwrites nothing.
  WriteDataFileOf("t");
#else
  const mode_t before = umask(027);
  WriteDataFileOf("t");
  umask(before);
  EXPECT_EQ(std::filesystem::status(scratch_ / "t.txt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);

  // A second backup into the same folder, and a link planted where a data file goes.
  std::filesystem::create_symlink(scratch_ / "elsewhere", scratch_ / "u.txt");
  Admin("CREATE TABLE " + db_ + ".u (x INT)");
  tables.push_back("u");
#endif
  for (const auto& table : tables) {
    try {
      WriteDataFileOf(table);
      ADD_FAILURE() << table << " was written";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Kind(), "EFCreateError");
      EXPECT_THAT(failure.Message(), StartsWith("Cannot create file \"" + (scratch_ / table) + ".txt\": File exists"));
    }
  }
  EXPECT_EQ(ReadText(scratch_ / "t.txt"), "1\n");
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "elsewhere"));
}

TEST_F(ProgramDataFiles, ReadingBrokenOffIsRaisedAndTheConnectionGoesOn) {
  Admin("CREATE TABLE " + db_ + ".t (x INT)");
  Admin("INSERT INTO " + db_ + ".t VALUES (1), (2), (3)");
  int seen = 0;
  EXPECT_THROW(transact_.ReadRows("SELECT * FROM t", [&seen](const TRowView&) {
    if (++seen == 2) throw Failure("EWriteError", "disk full");
  }), Failure);
  EXPECT_THROW(transact_.ReadRows("SELECT * FROM nosuch", [](const TRowView&) {}), EDatabaseError);
  EXPECT_EQ(transact_.ReadRows("SELECT * FROM t", [](const TRowView&) {}), 3u);
}

TEST_F(ProgramDataFiles, LocalLoadRefusesTheRowsThatTheServersOwnLoadRefuses) {
  // The server takes a load from the program as LOAD DATA … IGNORE and only warns.
  Admin("CREATE TABLE " + db_ + ".t (id INT PRIMARY KEY, v VARCHAR(3) NOT NULL, g INT AS (id + 1) VIRTUAL)");
  const struct {
    const char* file;
    const char* refusal;  // empty: loads
  } cases[] = {
      {"1\ta\t2\n2\tb\t3\n", ""},  // the generated column's value is ignored, as it should be
      {"3\ta\t4\n3\tb\t4\n", "Duplicate entry '3' for key 'PRIMARY'"},
      {"x\ta\t0\n", "Incorrect integer value: 'x' for column `"},
      {"4\t\\N\t5\n", "Column set to default value; NULL supplied to NOT NULL column 'v' at row 1"},
      {"5\tabcd\t6\n", "Data truncated for column 'v' at row 1"},
  };
  for (const auto& c : cases) {
    WriteText(scratch_ / "t.txt", c.file);
    try {
      LoadDataFileOf("t");
      EXPECT_STREQ(c.refusal, "") << c.file;
    } catch (const EDatabaseError& failure) {
      EXPECT_THAT(failure.Message(), StartsWith(c.refusal)) << c.file;
      EXPECT_STRNE(c.refusal, "") << c.file << ": " << failure.Message();
    }
  }
}

TEST_F(ProgramDataFiles, ServerWithoutLocalFilesIsRecognised) {
  Admin("SET GLOBAL local_infile = OFF");
  const bool takes = ServerTakesLocalFiles(transact_);
  Admin("SET GLOBAL local_infile = ON");
  EXPECT_FALSE(takes);
  EXPECT_THAT(LocalFilesRefusal("shop"), HasSubstr("local_infile"));
}

}  // namespace
}  // namespace sorvane::testing
