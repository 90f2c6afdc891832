// Backup and restore with the program carrying the rows, where the server cannot see the
// program's folders (tests/engine/hidden-folders-test.sh runs these under such a server too) and
// with a login that holds every right on the database and none on the server.
#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#endif

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFolder.h"
#include "engine/LocalDate.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

#ifdef _WIN32
// Windows keeps no permission bits: whom a file lets write shows in its access list, where an
// entry for everyone that allows writing would open it to every account.
bool OthersMayWrite(const std::string& path) {
  PACL access = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &access,
                            nullptr, &descriptor) != ERROR_SUCCESS)
    return true;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  constexpr ACCESS_MASK kWriting = FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL;
  bool writable = access == nullptr;  // no access list at all lets everyone in
  for (DWORD i = 0; access != nullptr && i < access->AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(access, i, &entry)) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && (allowed->Mask & kWriting) != 0 &&
        EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone))
      writable = true;
  }
  FreeSid(everyone);
  LocalFree(descriptor);
  return writable;
}
#else
bool OthersMayWrite(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::others_write) != fs::perms::none;
}
#endif

class CarriedRows : public EngineOnServer {
 protected:
  void SetUp() override {
    EngineOnServer::SetUp();
    Admin("CREATE TABLE " + db_ + ".t (id INT PRIMARY KEY, note TEXT, raw BLOB, b BIT(8)) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".t VALUES (1, 'tab\\there\\nline \\\\ \\0', 0x00090A5C, 9), (2, NULL, NULL, NULL)");
    Admin("CREATE TABLE " + db_ + ".log (x INT) ENGINE=MyISAM");
    Admin("INSERT INTO " + db_ + ".log VALUES (1), (2)");
    // Objects that root defined: a login with rights on the database alone restores them as its own.
    Admin("CREATE VIEW " + db_ + ".v AS SELECT id FROM " + db_ + ".t");
    Admin("CREATE TRIGGER " + db_ + ".logged AFTER INSERT ON " + db_ + ".t FOR EACH ROW INSERT INTO " + db_ +
          ".log VALUES (NEW.id)");
    Admin("CREATE PROCEDURE " + db_ + ".twice(x INT) SELECT x * 2");
    sums_ = Sums();
  }
  // The rows, and the objects by their names and bodies.
  std::string Sums() {
    std::string sums = AdminRows("CHECKSUM TABLE " + db_ + ".t")[0][1] + "/" +
                       AdminRows("CHECKSUM TABLE " + db_ + ".log")[0][1];
    for (const auto& row : AdminRows("SELECT ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                                     "WHERE ROUTINE_SCHEMA = '" + db_ + "' UNION ALL "
                                     "SELECT TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS "
                                     "WHERE TRIGGER_SCHEMA = '" + db_ + "' UNION ALL "
                                     "SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS "
                                     "WHERE TABLE_SCHEMA = '" + db_ + "'"))
      sums += "/" + row.at(0) + ":" + row.at(1);
    return sums;
  }
  // A login with every right on the test's database and none on the server, named as the database:
  // tests that run at once each have their own.
  void LogInAsTheDatabasesOwner() {
    for (const char* host : {"localhost", "127.0.0.1"}) {
      Admin("CREATE OR REPLACE USER " + db_ + "@'" + host + "' IDENTIFIED BY 'pw'");
      Admin("GRANT ALL ON " + db_ + ".* TO " + db_ + "@'" + host + "'");
    }
    // The server shows a routine's body only to its definer (or with rights on the server).
    Admin("DROP PROCEDURE " + db_ + ".twice");
    Admin("CREATE DEFINER = " + db_ + "@'127.0.0.1' PROCEDURE " + db_ + ".twice(x INT) SELECT x * 2");
    sums_ = Sums();
    engine_.Disconnect();
    engine_.SetLogin(db_);
    engine_.SetPassword("pw");
  }
  void TearDown() override {
    EngineOnServer::TearDown();
    for (const char* host : {"localhost", "127.0.0.1"}) Admin("DROP USER IF EXISTS " + db_ + "@'" + host + "'");
  }
  void ExpectFolderRoundTrip() {
    ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), true)) << MessageTexts().at(0);
    const std::string folder = scratch_ / (db_ + TodayYymmdd());
    // The backup belongs to the user: nothing in it is writable by others.
    EXPECT_FALSE(OthersMayWrite(folder));
    EXPECT_FALSE(OthersMayWrite(folder + "/t.txt"));
    Admin("DELETE FROM " + db_ + ".t");
    ASSERT_TRUE(engine_.RestoreDB(db_, folder, TableFilesIn(folder))) << MessageTexts().at(0);
    EXPECT_EQ(Sums(), sums_);
  }
  void ExpectSingleFileRoundTrip() {
    const std::string archive = scratch_ / "t.zip";
    ASSERT_TRUE(engine_.BackupDbToFile(db_, archive, "")) << MessageTexts().at(0);
    Admin("DROP DATABASE " + db_);
    ASSERT_TRUE(engine_.RestoreDbFromFile(db_, archive, scratch_ / "work")) << MessageTexts().at(0);
    EXPECT_EQ(Sums(), sums_);
  }

  std::string sums_;
  TScratchFolder scratch_;
};

TEST_F(CarriedRows, FolderBackupAndRestore) {
  ExpectFolderRoundTrip();
  EXPECT_THAT(MessageTexts(), IsEmpty());
  EXPECT_THAT(Statements(), ::testing::Contains(HasSubstr("LOAD DATA LOCAL INFILE")));
}

TEST_F(CarriedRows, SingleFileBackupAndRestore) {
  ExpectSingleFileRoundTrip();
  EXPECT_THAT(MessageTexts(), IsEmpty());
}

TEST_F(CarriedRows, LoginWithoutServerRightsBacksUpAndRestores) {
  LogInAsTheDatabasesOwner();
  ExpectFolderRoundTrip();
  ExpectSingleFileRoundTrip();
  EXPECT_THAT(MessageTexts(), IsEmpty());
}

TEST_F(CarriedRows, ServerWithoutLocalFilesRefusesTheRestoreBeforeAnythingIsDropped) {
  ASSERT_TRUE(engine_.BackupDB(db_, scratch_.Path(), false));
  Admin("INSERT INTO " + db_ + ".log VALUES (3)");
  Admin("SET GLOBAL local_infile = OFF");
  const bool restored = engine_.RestoreDB(db_, scratch_.Path(), TableFilesIn(scratch_.Path()));
  Admin("SET GLOBAL local_infile = ON");
  EXPECT_FALSE(restored);
  EXPECT_THAT(MessageTexts(), ::testing::ElementsAre(AllOf(HasSubstr("local_infile"), HasSubstr("left as it was"))));
  EXPECT_EQ(AdminRows("SELECT COUNT(*) FROM " + db_ + ".log")[0][0], "3");
}

}  // namespace
}  // namespace sorvane::testing
