// A server may read only the local file that the statement just sent names: played by a fake
// peer that asks for files at will, through the real client library.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sql/DatabaseError.h"
#include "sql/DbConnection.h"
#include "sql/DbMonitor.h"
#include "sql/DbTransact.h"
#include "tests/TestFiles.h"

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#endif

namespace sorvane {
namespace {

namespace fs = std::filesystem;

// The fake peer on a free loopback port; it ends when the client closes the connection.
class TFakeServer {
 public:
  TFakeServer(const fs::path& askedFile, const fs::path& record) : record_(record) {
    const std::string command =
        "python3 \"" SORVANE_FAKE_SERVER "\" \"" + askedFile.string() + "\" \"" + record.string() + "\"";
    pipe_ = popen(command.c_str(), "r");
    if (pipe_ && std::fscanf(pipe_, "%u", &port_) != 1) port_ = 0;
  }
  ~TFakeServer() { Finish(); }

  unsigned Port() const { return port_; }

  // The bytes the client sent as file contents, once the peer has ended.
  std::string Received() {
    Finish();
    return ReadText(record_.string());
  }

 private:
  void Finish() {
    if (pipe_) pclose(pipe_);
    pipe_ = nullptr;
  }

  fs::path record_;
  FILE* pipe_ = nullptr;
  unsigned port_ = 0;
};

class LocalFileGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("sorvane-infile-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "secret.txt", std::ios::binary) << "the user's secret\n";
    std::ofstream(dir_ / "data.txt", std::ios::binary) << "1\ta\n2\tb\n";
    transact_.SetDatabase(&database_);
    monitor_.SetTransaction(&transact_);
    monitor_.OnReport = [this](const std::string& sql, const std::string& result) { reports_.push_back({sql, result}); };
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Connects to the fake peer, runs the statement and closes; answers the failure text, if any.
  std::string RunAgainst(TFakeServer& server, const std::string& statement) {
    if (server.Port() == 0) {
      ADD_FAILURE() << "the fake server did not start (python3 " SORVANE_FAKE_SERVER ")";
      return "no server";
    }
    database_.SetHost("127.0.0.1");
    database_.SetPort(std::to_string(server.Port()));
    database_.SetConnected(true);
    std::string failure;
    try {
      transact_.ExecSql(statement);
    } catch (const EDatabaseError& e) {
      failure = e.Message();
    }
    database_.SetConnected(false);
    return failure;
  }

  fs::path dir_;
  TDbConnection database_;
  TDbTransact transact_;
  TDbMonitor monitor_;
  std::vector<std::pair<std::string, std::string>> reports_;
};

TEST_F(LocalFileGuard, FileTheStatementDidNotNameIsRefused) {
  const fs::path secret = dir_ / "secret.txt";
  const std::string data = (dir_ / "data.txt").string();
  struct {
    std::string statement;
    fs::path asked;
  } cases[] = {
      {"LOAD DATA LOCAL INFILE '" + data + "' INTO TABLE t", secret},
      {"SELECT 1", secret},
      // A backup's and a restore's files are the server's own to write and read: the client sends none.
      {"SELECT * FROM t INTO OUTFILE '" + data + "' CHARACTER SET binary", data},
      {"LOAD DATA INFILE '" + data + "' INTO TABLE t CHARACTER SET binary", data},
  };
  for (const auto& c : cases) {
    reports_.clear();
    TFakeServer server(c.asked, dir_ / "record.bin");
    const std::string failure = RunAgainst(server, c.statement);
    EXPECT_EQ(server.Received(), "") << c.statement;
    EXPECT_NE(failure.find("did not name"), std::string::npos) << failure;
    ASSERT_EQ(reports_.size(), 3u);
    EXPECT_EQ(reports_[1].first, c.statement);
    EXPECT_EQ(reports_[1].second, failure);
  }
}

TEST_F(LocalFileGuard, TheNamedFileIsSent) {
  const fs::path data = dir_ / "data.txt";
  TFakeServer server(data, dir_ / "record.bin");
  EXPECT_EQ(RunAgainst(server, "LOAD DATA LOCAL INFILE '" + data.string() + "' INTO TABLE t"), "");
  EXPECT_EQ(server.Received(), "1\ta\n2\tb\n");
}

}  // namespace
}  // namespace sorvane
