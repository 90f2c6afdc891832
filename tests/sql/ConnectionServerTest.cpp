// Connecting and disconnecting against the real server: states, reports, failures, reconnect.
#include "sql/DatabaseError.h"
#include "tests/sql/ServerFixture.h"

namespace sorvane {
namespace {

// A second SetConnected(true), Connect on a live link, and a second SetConnected(false) each
// change nothing and report nothing: exactly one CONNECT and one DISCONNECT.
TEST_F(ServerTest, ConnectAndDisconnectAreReportedOnce) {
  database_.SetConnected(true);
  database_.SetConnected(true);
  transact_.Connect();
  EXPECT_TRUE(database_.Connected());
  EXPECT_TRUE(transact_.Connected());
  EXPECT_GE(transact_.ServerVersion(), 50500u);
  database_.SetConnected(false);
  database_.SetConnected(false);
  EXPECT_FALSE(database_.Connected());
  EXPECT_FALSE(transact_.Connected());
  EXPECT_EQ(reports_, (TReports{{"CONNECT ", "OK."}, {"DISCONNECT ", "OK."}}));
  // Connecting raised the busy indicator at least once.
  EXPECT_GT(busy_.begun, 0);
}

TEST_F(ServerTest, FailedConnectLeavesEverythingDisconnected) {
  const struct {
    const char* name;
    std::string password;
    std::string port;
    std::string message;
  } cases[] = {
      {"wrong password", "wrong", "3306", "Access denied for user 'root'"},
      {"nothing listening", "", "1", "Can't connect"},
  };
  for (const auto& c : cases) {
    // Cleared per case, so each case expects exactly its own one failed CONNECT report.
    reports_.clear();
    database_.SetPassword(c.password);
    database_.SetPort(c.port);
    try {
      database_.SetConnected(true);
      ADD_FAILURE() << c.name << ": connected";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.name << ": " << e.Message();
      EXPECT_EQ(e.Kind(), "EDatabaseError");
    }
    EXPECT_FALSE(database_.Connected()) << c.name;
    EXPECT_FALSE(transact_.Connected()) << c.name;
    EXPECT_EQ(reports_, (TReports{{"CONNECT ", "Server connection error"}})) << c.name;
    // The failure still ends every busy state it began.
    EXPECT_EQ(busy_.depth, 0) << c.name;
  }
}

TEST_F(ServerTest, LocalhostAndEmptyHostConnectOverTcp) {
  // The sandbox has no socket where the client library would look for one.
  for (const char* host : {"localhost", ""}) {
    database_.SetHost(host);
    database_.SetConnected(true);
    const std::string id = ConnectionId();
    // A TCP client shows with its port; a socket client as plain "localhost".
    const std::string client = admin_.Rows("SELECT host FROM information_schema.processlist WHERE id = " + id).at(0).at(0);
    EXPECT_NE(client.find(':'), std::string::npos) << host << ": " << client;
    database_.SetConnected(false);
  }
}

// Connect on the transaction connects its database link and reports that connect once.
TEST_F(ServerTest, TransactionConnectConnectsTheConnectionOnce) {
  transact_.Connect();
  EXPECT_TRUE(database_.Connected());
  EXPECT_EQ(reports_, (TReports{{"CONNECT ", "OK."}}));
}

TEST_F(ServerTest, NewHostDisconnectsAndTheSameHostDoesNot) {
  database_.SetConnected(true);
  // Setting the host a connected link already has keeps it connected; a different host drops the
  // link.
  database_.SetHost("127.0.0.1");
  EXPECT_TRUE(database_.Connected());
  database_.SetHost("localhost");
  EXPECT_FALSE(database_.Connected());
  EXPECT_FALSE(transact_.Connected());
  // The next statement connects again, to the new host.
  batch_.SetSqlText("SELECT 1");
  batch_.ExecSql();
  EXPECT_TRUE(database_.Connected());
}

// The admin connection kills the test's link; the next ExecSql reconnects silently, so the
// statement is the only report and the connection id is new.
TEST_F(ServerTest, LinkKilledByTheServerIsMadeAgainUnreported) {
  transact_.Connect();
  const std::string first = ConnectionId();
  admin_.Exec("KILL " + first);
  reports_.clear();
  EXPECT_EQ(transact_.ExecSql("SELECT 1"), 1);
  EXPECT_EQ(reports_, (TReports{{"SELECT 1", "OK."}}));
  EXPECT_TRUE(transact_.Connected());
  EXPECT_NE(ConnectionId(), first);
}

TEST_F(ServerTest, ConnectionsStartWithoutDatabaseOrSetupStatementsAndCompressWhereAsked) {
  transact_.Connect();
  const std::string id = ConnectionId();
  // The server received nothing on this connection but the id query ConnectionId itself sends, so
  // connecting sent no USE or SET statements.
  EXPECT_EQ(Received(id), std::vector<std::string>{"SELECT CONNECTION_ID()"});
  EXPECT_EQ(admin_.Rows("SELECT db FROM information_schema.processlist WHERE id = " + id).at(0).at(0), "");
  // The server runs on this computer: compressing would only cost time.
  transact_.ExecSql("SHOW SESSION STATUS LIKE 'Compression'");
  // The second column of SHOW STATUS output is the value.
  EXPECT_EQ(transact_.LastResult().rows.at(0).at(1), "OFF");
  database_.SetConnected(false);
  // Compression applies only to a new connection, hence the disconnect first.
  database_.SetCompression(true);
  transact_.Connect();
  transact_.ExecSql("SHOW SESSION STATUS LIKE 'Compression'");
  EXPECT_EQ(transact_.LastResult().rows.at(0).at(1), "ON");
}

}  // namespace
}  // namespace sorvane
