// sorvane-tool cipher and encrypt-password, run as a person or a script would run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/EncryptionLib.h"
#include "tests/ShellRun.h"

namespace sorvane {
namespace {

// Runs sorvane-tool with `input` on its standard input; gives its standard output as lines.
std::vector<std::string> RunTool(const std::string& command, const std::string& input) {
  // runs numbers the input files, so two calls within one test never share a file name.
  static int runs = 0;
  const std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const auto inputPath =
      std::filesystem::temp_directory_path() / ("sorvane-" + testName + "-" + std::to_string(++runs) + ".txt");
  // The input goes through a file redirected onto standard input, and the file is removed once the
  // run ends.
  std::ofstream(inputPath, std::ios::binary) << input;
  const auto run =
      testing::RunShell(testing::Quoted(testing::ProgramPath(SORVANE_TOOL_PATH)) + " " + command + " < " + testing::Quoted(inputPath.string()));
  std::filesystem::remove(inputPath);
  return testing::OutputLines(run.output);
}

TEST(CipherCommand, AnswersEachRequestLineWithOneLine) {
  const std::string pass = "4d6561646f772c2073756e666c6f776572";  // "Meadow, sunflower"
  // Requests 0 and 1 encipher and then decipher the same data. A "-" as data gives "-" back, as
  // does the base64 containing "!" on the CRLF line. A "-" as pass phrase must match EncryptText
  // with an empty phrase.
  const std::string requests =
      "enc " + pass + " 0 1000 1001 736563726574\n"
      "dec " + pass + " 0 m3uVZL8vbkubZmNyjHcABg==\n"
      "enc " + pass + " 1 0 0 -\n"
      "dec " + pass + " 1 c3iVZFYsbks=\n"
      "dec " + pass + " 0 -\n"
      "dec " + pass + " 0 m3uVZL8vbkubZmNyjHcAB!==\r\n"
      "enc - 1 0 0 00ff\n"
      "enc " + pass + " 2 0 0 -\n"
      "enc " + pass + " 0 4294967296 0 -\n"
      "enc " + pass + " 0 0 0 abc\n"
      "enc " + pass + " 0 0 0 zz\n"
      "dec " + pass + " 0\n"
      "\n"
      "hello\n";
  const std::vector<std::string> answers = RunTool("cipher", requests);
  // Every request line, failed or not, gets exactly one answer line, so fourteen requests give
  // fourteen answers.
  ASSERT_EQ(answers.size(), 14u);
  EXPECT_EQ(answers[0], "m3uVZL8vbkubZmNyjHcABg==");
  EXPECT_EQ(answers[1], "736563726574");
  EXPECT_EQ(answers[2], "c3iVZFYsbks=");
  EXPECT_EQ(answers[3], "-");
  EXPECT_EQ(answers[4], "-");
  EXPECT_EQ(answers[5], "-");
  EXPECT_EQ(answers[6], EncryptText(std::string("\x00\xff", 2), "", true));
  // Requests 7 onward fail: mode 2; 4294967296, which is 2^32 and one past 32 bits; hex of odd
  // length; non-hex digits; a missing data field; an empty line; and an unknown word.
  for (std::size_t i = 7; i < answers.size(); ++i) EXPECT_EQ(answers[i].rfind("error: ", 0), 0u) << answers[i];
}

TEST(CipherCommand, EncryptPasswordPrintsTheSettingsText) {
  // The CRLF ending is stripped, so the deciphered password holds no carriage return.
  const std::vector<std::string> answers = RunTool("encrypt-password", "s3cret pass\r\n");
  ASSERT_EQ(answers.size(), 1u);
  // For this 11-character password the settings text is 32 characters long.
  EXPECT_EQ(answers[0].size(), 32u);
  EXPECT_EQ(DecryptText(answers[0], kSettingsPassPhrase, false), "s3cret pass");
  // An empty line gives one empty answer line rather than none.
  EXPECT_EQ(RunTool("encrypt-password", "\n"), std::vector<std::string>{""});
}

}  // namespace
}  // namespace sorvane
