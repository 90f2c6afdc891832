// The connection's TLS modes against a server without TLS (the sandbox server) and against one
// with a certificate of the test's own and require_secure_transport=ON (tls-server-test.sh).
#include <cstdlib>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/BackupFolder.h"
#include "engine/LocalDate.h"
#include "support/FileUtils.h"
#include "tests/engine/EngineServerFixture.h"

namespace sorvane::testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// One connection attempt per row. caFile is relative to the TLS server's folder, and an empty
// outcome means the attempt must succeed.
struct TTlsCase {
  const char* mode;
  const char* host;
  std::string caFile;  // a file of the TLS server's folder, or none
  const char* outcome;  // empty: connects; otherwise the start of the failure's message
};

class TlsConnection : public EngineOnServer {
 protected:
  // The folder of the certificates; empty when the server has none.
  static std::string TlsFolder() {
    // getenv returns null when the variable is unset; that case becomes an empty folder, which the
    // tests take to mean a server without TLS.
    const char* folder = std::getenv("SORVANE_TLS_DIR");
    return folder ? folder : "";
  }
  // Disconnecting first makes each case open a new connection with its own settings. An empty
  // caFile clears a file left by an earlier case instead of naming the bare folder.
  bool ConnectWith(const TTlsCase& c) {
    engine_.Disconnect();
    engine_.SetHost(c.host);
    engine_.SetTlsMode(c.mode);
    engine_.SetTlsCaFile(c.caFile.empty() ? "" : TlsFolder() + kPathSeparator + c.caFile);
    return engine_.Connect();
  }
  // Reads the Value column of the Ssl_cipher status row; it is empty when the session is not
  // encrypted.
  std::string SessionCipher() {
    engine_.OpenQuery("SHOW STATUS LIKE 'Ssl_cipher'");
    return engine_.Query().Rows().at(0).at(1);
  }
  // A success must be encrypted exactly when the server has TLS and the mode is not "off". A
  // failure must start with the expected text and leave a connection-error line in the monitor.
  // Either way no message box appears: failures are read through ConnectFailure.
  void ExpectOutcome(const TTlsCase& c) {
    SCOPED_TRACE(std::string("mode ") + c.mode + ", host " + c.host + ", CA " + c.caFile);
    if (!*c.outcome) {
      ASSERT_TRUE(ConnectWith(c)) << engine_.ConnectFailure();
      EXPECT_EQ(SessionCipher().empty(), TlsFolder().empty() || std::string(c.mode) == "off");
    } else {
      EXPECT_FALSE(ConnectWith(c));
      EXPECT_THAT(engine_.ConnectFailure(), StartsWith(c.outcome));
      EXPECT_THAT(ui_.monitorLines, Contains("Result: Server connection error"));
    }
    EXPECT_THAT(ui_.messages, IsEmpty());
  }
};

using TlsOnPlainServer = TlsConnection;
using TlsOnTlsServer = TlsConnection;

TEST_F(TlsOnPlainServer, ModesThatInsistOnTlsAreRefusedAndTheOthersConnectInTheClear) {
  // Asserts rather than skips, so a TLS server under this test fails loudly.
  ASSERT_THAT(TlsFolder(), IsEmpty()) << "this server has TLS";
  // "", preferred and "OFF" in capitals connect in the clear. required and verify are refused,
  // naming the host and the mode. A misspelled mode is refused with the list of accepted modes.
  const TTlsCase cases[] = {
      {"", "127.0.0.1", "", ""},
      {"preferred", "127.0.0.1", "", ""},
      {"OFF", "127.0.0.1", "", ""},
      {"required", "127.0.0.1", "",
       "The server 127.0.0.1 does not offer TLS, and the TLS mode required does not connect without it."},
      {"verify", "127.0.0.1", "",
       "The server 127.0.0.1 does not offer TLS, and the TLS mode verify does not connect without it."},
      {"verfy", "127.0.0.1", "", "The TLS mode \"verfy\" is none of off, preferred, required or verify."},
  };
  for (const auto& c : cases) ExpectOutcome(c);
}

TEST_F(TlsOnTlsServer, EveryModeConnectsEncryptedOrIsRefusedInOneSentence) {
  if (TlsFolder().empty()) GTEST_SKIP() << "runs under tests/engine/tls-server-test.sh";
  // The CA file also sits under folders with non-ASCII names. off is refused by the server itself,
  // since it requires secure transport. Verifying against another CA, against the system's
  // certificates, or with the name localhost each fails with its own sentence.
  const TTlsCase cases[] = {
      {"", "127.0.0.1", "", ""},
      {"required", "127.0.0.1", "", ""},
      {"verify", "127.0.0.1", "ca.pem", ""},
      {"verify", "127.0.0.1", "Zoë" + std::string(1, kPathSeparator) + "ca.pem", ""},
      {"verify", "127.0.0.1", "証明書" + std::string(1, kPathSeparator) + "ca.pem", ""},
      // The server refuses every connection in the clear, and says why.
      {"off", "127.0.0.1", "", "Access denied for user 'root'@'127.0.0.1'"},
      {"verify", "127.0.0.1", "other-ca.pem", "The certificate of the server 127.0.0.1 does not verify against the CA file "},
      {"verify", "127.0.0.1", "", "The certificate of the server 127.0.0.1 does not verify against the system's trusted certificates ("},
      {"verify", "localhost", "ca.pem", "The certificate of the server localhost is not issued for the host name localhost ("},
  };
  for (const auto& c : cases) ExpectOutcome(c);
}

TEST_F(TlsOnTlsServer, BackupAndRestoreRunOverAVerifiedConnection) {
  if (TlsFolder().empty()) GTEST_SKIP() << "runs under tests/engine/tls-server-test.sh";
  Admin("CREATE TABLE " + db_ + ".t (id INT PRIMARY KEY, note TEXT, raw BLOB)");
  // The row holds a tab, binary bytes including 0x00 and 0x0A, and NULLs, all of which must come
  // back unchanged; the checksum compares the whole table.
  Admin("INSERT INTO " + db_ + ".t VALUES (1, 'a\\tb', 0x00FF0A), (2, NULL, NULL)");
  const std::string sum = AdminRows("CHECKSUM TABLE " + db_ + ".t")[0][1];
  // The backups run on a connection verified against the test's CA, confirmed encrypted before
  // they start.
  ASSERT_TRUE(ConnectWith({"verify", "127.0.0.1", "ca.pem", ""})) << engine_.ConnectFailure();
  ASSERT_THAT(SessionCipher(), Not(IsEmpty()));
  TScratchFolder scratch;

  ASSERT_TRUE(engine_.BackupDB(db_, scratch.Path(), true)) << ui_.messages.at(0).text;
  Admin("DROP DATABASE " + db_);
  const std::string folder = scratch / (db_ + TodayYymmdd());
  // The restore takes the table files found in the dated folder the backup wrote.
  ASSERT_TRUE(engine_.RestoreDB(db_, folder, TableFilesIn(folder))) << ui_.messages.at(0).text;
  EXPECT_EQ(AdminRows("CHECKSUM TABLE " + db_ + ".t")[0][1], sum);

  ASSERT_TRUE(engine_.BackupDbToFile(db_, scratch / "t.zip", "")) << ui_.messages.at(0).text;
  Admin("DROP DATABASE " + db_);
  ASSERT_TRUE(engine_.RestoreDbFromFile(db_, scratch / "t.zip", scratch / "work")) << ui_.messages.at(0).text;
  EXPECT_EQ(AdminRows("CHECKSUM TABLE " + db_ + ".t")[0][1], sum);
  EXPECT_THAT(ui_.messages, IsEmpty());
  // The connection in use after all four runs is still encrypted.
  EXPECT_THAT(SessionCipher(), Not(IsEmpty()));
}

}  // namespace
}  // namespace sorvane::testing
