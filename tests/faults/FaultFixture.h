// The engine against a sandbox server that the test may kill, pause and restart: a database of
// a few engines with some weight, its checksums, and a monitor pane that fires a fault when a
// given statement has been reported.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tests/ScratchFolder.h"
#include "tests/engine/EngineServerFixture.h"
#include "tests/faults/SandboxServer.h"

namespace sorvane::testing {

// Passes every line on to the recorder and runs the fault once, right after the first statement
// that begins with the given text has been reported (so the statement itself has run), on any
// of the operation's connections (a further one's statements begin with its mark, "[2] ").
class TFaultTrigger : public IMonitorPane {
 public:
  explicit TFaultTrigger(IMonitorPane& recorder) : recorder_(recorder) {}
  void Arm(std::string statementStart, std::function<void()> fault) {
    statementStart_ = std::move(statementStart);
    fault_ = std::move(fault);
    fired_ = false;
  }
  bool Fired() const { return fired_; }
  void AppendLine(const std::string& line) override {
    recorder_.AppendLine(line);
    const bool marked = line.size() > 4 && line[0] == '[' && line[2] == ']' && line[3] == ' ';
    if (fault_ && !fired_ && line.rfind(statementStart_, marked ? 4 : 0) == (marked ? 4u : 0u)) {
      fired_ = true;
      fault_();
    }
  }

 private:
  IMonitorPane& recorder_;
  std::string statementStart_;
  std::function<void()> fault_;
  bool fired_ = false;
};

class EngineUnderFaults : public EngineOnServer {
 protected:
  void SetUp() override {
    if (const auto problem = SandboxProblem(); !problem.empty()) GTEST_FAIL() << problem;
    EngineOnServer::SetUp();
    engine_.SetMonitorMemo(&trigger_);
    Admin("CREATE TABLE " + db_ + ".parent (id INT PRIMARY KEY, raw VARBINARY(64), note TEXT) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".parent SELECT seq, RANDOM_BYTES(48), CONCAT('row ', seq, '\\t;\\n') FROM " + db_ +
          ".seq_1_to_2000");
    Admin("CREATE TABLE " + db_ + ".child (id INT PRIMARY KEY, parent_id INT, "
          "FOREIGN KEY (parent_id) REFERENCES parent(id)) ENGINE=InnoDB");
    Admin("INSERT INTO " + db_ + ".child SELECT seq, 1 + seq % 2000 FROM " + db_ + ".seq_1_to_1000");
    Admin("CREATE TABLE " + db_ + ".plain (x INT, s VARCHAR(40)) ENGINE=MyISAM");
    Admin("INSERT INTO " + db_ + ".plain SELECT seq, SHA1(seq) FROM " + db_ + ".seq_1_to_500");
    Admin("CREATE VIEW " + db_ + ".shown AS SELECT id, note FROM " + db_ + ".parent WHERE id < 10");
    original_ = Checksums();
  }
  void TearDown() override {
    if (!SandboxProblem().empty()) return;
    ResumeServer();  // a failed test may leave it paused
    if (!ServerAnswers()) RestartServer();
    ReconnectAdmin();
    EngineOnServer::TearDown();
  }

  // The witness's own link died with the server.
  void ReconnectAdmin() {
    admin_ = MakeMariaDbLink();
    ASSERT_TRUE(admin_->Connect(SandboxRoot())) << admin_->ErrorText();
  }
  void RestartAndReconnect() {
    RestartServer();
    ReconnectAdmin();
  }

  std::map<std::string, std::string> Checksums() {
    std::map<std::string, std::string> sums;
    for (const char* table : {"parent", "child", "plain"})
      sums[table] = AdminRows("CHECKSUM TABLE " + db_ + "." + table).at(0).at(1);
    return sums;
  }
  // Changes every table, as other clients would between a backup and its restore.
  void ChangeEveryTable() {
    Admin("UPDATE " + db_ + ".parent SET note = 'changed' WHERE id % 7 = 0");
    Admin("DELETE FROM " + db_ + ".child WHERE id % 5 = 0");
    Admin("INSERT INTO " + db_ + ".plain VALUES (-1, 'new')");
    ASSERT_NE(Checksums(), original_);
  }

  // A working folder of the test's own, beside its backups, for single-file runs: each run
  // makes a folder of its own whose name begins with it.
  std::string Base() const { return scratch_.Path() + "/"; }
  std::string WorkFolder() const { return Base() + "tempvideodata"; }
  // The working folder a run is using at the moment; empty when there is none.
  std::string RunningWorkFolder() const {
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("tempvideodata", 0) == 0 && name.find('-') != std::string::npos) return entry.path().string();
    }
    return {};
  }

  TFaultTrigger trigger_{ui_};
  std::map<std::string, std::string> original_;
  TScratchFolder scratch_;
};

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of a backup (an archive, or a folder's files) with its bytes, to show that nothing changed.
inline std::map<std::string, std::string> BackupBytes(const std::string& backup) {
  if (!std::filesystem::is_directory(backup)) return {{backup, FileBytes(backup)}};
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(backup))
    files[entry.path().filename().string()] = FileBytes(entry.path().string());
  return files;
}

}  // namespace sorvane::testing
