// The engine against the throwaway server on 127.0.0.1:3306: a database of the test's own, an
// engine wired to a recorder, and a connection of its own that witnesses.
#pragma once

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BackupManifest.h"
#include "engine/BkData.h"
#include "sql/MariaDbLink.h"
#include "tests/SandboxLogin.h"
#include "tests/ScratchFolder.h"
#include "tests/engine/RecordingUi.h"

namespace sorvane::testing {

// Rewrites a backup folder's manifest to list its files as they are now, less `leftOut`: as if the
// backup had been made so (a data file that repeats a key, a table missing).
inline void SealBackupAsItIs(const std::string& folder, const std::vector<std::string>& leftOut = {}) {
  std::vector<std::string> names;
  ListMatchingFiles(folder + "/*", names);
  std::erase_if(names, [&](const std::string& name) {
    return name == kManifestName || std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end();
  });
  std::ofstream(folder + "/" + kManifestName, std::ios::binary | std::ios::trunc)
      << ManifestText(DescribeFiles(folder, names));
}


class EngineOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(admin_->Connect(SandboxRoot()))
        << "No server answers on 127.0.0.1:3306: run the tests through scripts/sandbox-server.sh ("
        << admin_->ErrorText() << ")";
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test's name ends in "/" and its parameter.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return std::isalnum(c) ? std::tolower(c) : '_'; });
    // Its end too, where the parameter tells two runs of one test apart (tests may run at once).
    db_ = "sv_" + (name.size() > 50 ? name.substr(0, 38) + name.substr(name.size() - 12) : name);
    Admin("DROP DATABASE IF EXISTS " + db_);
    Admin("CREATE DATABASE " + db_);
    engine_.SetHost("127.0.0.1");
    engine_.SetLogin("root");
    engine_.SetPassword("");
    engine_.SetMonitorMemo(&ui_);
  }
  void TearDown() override {
    engine_.Disconnect();
    Admin("DROP DATABASE IF EXISTS " + db_);
  }

  void Admin(const std::string& sql) {
    ASSERT_TRUE(admin_->Query(sql, "")) << sql << ": " << admin_->ErrorText();
    admin_->StoreResult();
  }
  std::vector<std::vector<std::string>> AdminRows(const std::string& sql) {
    EXPECT_TRUE(admin_->Query(sql, "")) << sql << ": " << admin_->ErrorText();
    auto result = admin_->StoreResult();
    return result ? result->rows : std::vector<std::vector<std::string>>{};
  }
  // The statements the monitor shows, without their result lines.
  std::vector<std::string> Statements() const {
    std::vector<std::string> statements;
    for (std::size_t i = 0; i + 1 < ui_.monitorLines.size(); i += 2) statements.push_back(ui_.monitorLines[i]);
    return statements;
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : ui_.messages) texts.push_back(m.box + ": " + m.text);
    return texts;
  }

  std::unique_ptr<TClientLink> admin_ = MakeMariaDbLink();
  std::string db_;
  TRecordingUi ui_;
  TBkDataMod engine_{ui_};
};

}  // namespace sorvane::testing
