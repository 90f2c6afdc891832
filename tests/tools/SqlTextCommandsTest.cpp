// sorvane-tool split, exec and query, run on script files as a person or a script would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ShellRun.h"
#include "tests/TestFiles.h"

namespace sorvane {
namespace {

// Holds one run of the tool: its standard output cut into lines, and its exit status. The -1
// default is replaced on every call to RunToolOn.
struct TToolRun {
  std::vector<std::string> lines;
  int status = -1;
};

// Runs the tool with the command and the quoted script path. Standard error goes to the null
// device, so lines holds standard output alone and no message can spoil the comparisons.
TToolRun RunToolOn(const std::string& command, const std::string& path) {
  const auto run = testing::RunShell(testing::Quoted(testing::ProgramPath(SORVANE_TOOL_PATH)) + " " + command + " " + testing::Quoted(path) +
                                     " 2>" + testing::kNullDevice);
  return {testing::OutputLines(run.output), run.status};
}

class SqlTextCommands : public ::testing::Test {
 protected:
  // Each test gets its own file in the temporary folder, named after the test, so no test reads
  // another test's script.
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("sorvane-sqltext-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  // UnreadableFileGivesStatusTwo writes nothing here, and removing a path that does not exist
  // returns false without throwing.
  void TearDown() override { std::filesystem::remove(path_); }
  void Write(const std::string& text) { WriteText(path_.string(), text); }

  std::filesystem::path path_;
};

TEST_F(SqlTextCommands, SplitAndExecPrintEachStatementAsOneJsonString) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL byte inside the written text. The expected lines end at SELECT 3,
  // so the statement after the NUL never comes out.
  Write("SELECT a,\n  \"q\\b\"\nFROM t;\nINSERT INTO t VALUES ('\xe9\x01');\nSELECT 3;\0SELECT 4;"s);
  const TToolRun split = RunToolOn("split", path_.string());
  EXPECT_EQ(split.status, 0);
  // split keeps each line break inside a statement as an escape. Both commands drop the closing
  // semicolons and escape the quote, the backslash and the bytes 0xE9 and 0x01 as JSON strings do.
  EXPECT_EQ(split.lines, (std::vector<std::string>{R"j("SELECT a,\u000d \"q\\b\"\u000d FROM t")j",
                                                   R"j("INSERT INTO t VALUES ('\u00e9\u0001')")j", R"j("SELECT 3")j"}));
  const TToolRun exec = RunToolOn("exec", path_.string());
  EXPECT_EQ(exec.status, 0);
  // exec's text has each line break turned into a single space.
  EXPECT_EQ(exec.lines, (std::vector<std::string>{R"j("SELECT a, \"q\\b\" FROM t")j",
                                                  R"j("INSERT INTO t VALUES ('\u00e9\u0001')")j", R"j("SELECT 3")j"}));
}

TEST_F(SqlTextCommands, QueryPrintsTheReportedTextThenTheSentText) {
  Write("  select :x,   '%%'\r\nfrom t where a like 'b%' and c = 10%%3\r\n");
  const TToolRun query = RunToolOn("query", path_.string());
  EXPECT_EQ(query.status, 0);
  // Both lines drop the leading blanks and shorten the run of spaces to one. Both show :x as NULL,
  // keep %% inside quotes and turn 10%%3 into 10%3. Only the first keeps the CR LF ends; the
  // second has a space between the lines and none at the end.
  EXPECT_EQ(query.lines,
            (std::vector<std::string>{R"j("select NULL, '%%'\u000d\u000afrom t where a like 'b%' and c = 10%3\u000d\u000a")j",
                                      R"j("select NULL, '%%' from t where a like 'b%' and c = 10%3")j"}));
}

TEST_F(SqlTextCommands, UnreadableFileGivesStatusTwo) {
  for (const char* command : {"split", "exec", "query"}) {
    // path_ names a file that was never written, so nothing can exist below it.
    const TToolRun run = RunToolOn(command, (path_ / "missing.sql").string());
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_TRUE(run.lines.empty()) << command;
  }
}

}  // namespace
}  // namespace sorvane
