// sorvane-tool's progress line on a terminal and Ctrl-C during a backup, against the throwaway
// server. The tool runs as a child with its standard error on a pseudo-terminal, as a person sees it.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sql/MariaDbLink.h"
#include "tests/SandboxLogin.h"
#include "tests/ScratchFolder.h"
#include "tests/TestFiles.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

struct TChildRun {
  int status = -1;       // the exit status, or -1 when it did not exit normally
  std::string terminal;  // what it wrote on the terminal, where it had one
};

// Starts sorvane-tool with the arguments; on a terminal of its own when onTerminal, else with
// standard error into errFile. Answers its process and the terminal's side to read.
std::pair<pid_t, int> StartTool(const std::vector<std::string>& args, bool onTerminal, const std::string& errFile) {
  std::vector<std::string> line = {SORVANE_TOOL_PATH};
  line.insert(line.end(), args.begin(), args.end());
  int terminal = -1;
  const pid_t pid = onTerminal ? forkpty(&terminal, nullptr, nullptr, nullptr) : fork();
  if (pid == 0) {
    if (!onTerminal) {
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(err, STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (auto& word : line) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return {pid, terminal};
}

TChildRun Finish(pid_t pid, int terminal) {
  TChildRun run;
  if (terminal >= 0) {
    char buffer[4096];
    // The terminal answers EIO once the child has closed its side.
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);)
      if (got > 0) run.terminal.append(buffer, static_cast<std::size_t>(got));
    close(terminal);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ToolProgress : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(admin_->Connect(sorvane::testing::SandboxRoot()))
        << "No server answers on 127.0.0.1:3306: run the tests through scripts/sandbox-server.sh";
    // Short, so that the progress line has room for all its counts.
    db_ = "svp_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 8);
    Admin("DROP DATABASE IF EXISTS " + db_);
    Admin("CREATE DATABASE " + db_);
    Admin("CREATE TABLE " + db_ + ".t (id INT PRIMARY KEY, s VARCHAR(20)) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".t SELECT seq, 'x' FROM " + db_ + ".seq_1_to_5000");
  }
  void TearDown() override { Admin("DROP DATABASE IF EXISTS " + db_); }

  void Admin(const std::string& sql) {
    ASSERT_TRUE(admin_->Query(sql, "")) << sql << ": " << admin_->ErrorText();
    admin_->StoreResult();
  }
  std::vector<std::string> Backup(const std::string& folder) {
    return {"backup", db_, "--folder", folder, "--host", "127.0.0.1", "--login", "root"};
  }

  std::unique_ptr<sorvane::TClientLink> admin_ = sorvane::MakeMariaDbLink();
  sorvane::testing::TScratchFolder scratch_;
  std::string db_;
};

TEST_F(ToolProgress, OnATerminalOneLineIsRedrawnInPlaceAndClearedAtTheEnd) {
  const auto [pid, terminal] = StartTool(Backup(scratch_.Path()), true, "");
  const TChildRun run = Finish(pid, terminal);
  EXPECT_EQ(run.status, 0) << run.terminal;
  // Each drawing starts at the line's beginning; none ends the line.
  EXPECT_THAT(run.terminal, HasSubstr("\rBackup " + db_ + ": 0/1 tables"));
  EXPECT_THAT(run.terminal, HasSubstr("\rBackup " + db_ + ": 1/1 tables, 5000/"));
  EXPECT_EQ(run.terminal.find('\n'), std::string::npos);
  // The end blanks the last line out and goes back to its start.
  const std::size_t lastDrawn = run.terminal.rfind("\rBackup ");
  const std::size_t cleared = run.terminal.find('\r', lastDrawn + 1);
  ASSERT_NE(cleared, std::string::npos);
  std::string shown = run.terminal.substr(lastDrawn + 1, cleared - lastDrawn - 1);
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(run.terminal.substr(cleared), "\r" + std::string(shown.size(), ' ') + "\r");
}

TEST_F(ToolProgress, CtrlCStopsTheBackupAndLeavesNothing) {
  // The backup waits for a lock that this test holds, so that Ctrl-C surely comes while it works.
  Admin("LOCK TABLES " + db_ + ".t WRITE");
  const std::string errFile = scratch_ / "stderr.txt";
  const std::string target = scratch_ / "backups";
  const auto [pid, terminal] = StartTool(Backup(target), false, errFile);
  // The dated folder is made before the tables are locked.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((!fs::exists(target) || fs::is_empty(target)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_FALSE(fs::is_empty(target));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGINT);
  Admin("UNLOCK TABLES");
  const TChildRun run = Finish(pid, terminal);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(fs::is_empty(target));
  EXPECT_EQ(sorvane::ReadText(errFile), "The backup of " + db_ + " was stopped; nothing was kept.\n");
}

}  // namespace
