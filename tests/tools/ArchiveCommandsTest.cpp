// sorvane-tool pack and unpack: exit status 0 on success, 1 with the failure on standard error.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/FileTestKit.h"

namespace sorvane {
namespace {

using testing::Quoted;
using testing::RunShell;

testing::TShellRun RunTool(const std::string& arguments) {
  // 2>&1 joins standard error to the captured output, so failure messages arrive in output.
  return RunShell(Quoted(testing::ProgramPath(SORVANE_TOOL_PATH)) + " " + arguments + " 2>&1");
}

TEST(ArchiveCommands, PackAndUnpackRoundTripAndReportFailures) {
  testing::TScratchFolder scratch;
  std::filesystem::create_directory(scratch / "work");
  std::filesystem::create_directory(scratch / "out");
  WriteText(scratch / "work/t1.frm", "table definition");
  const std::string archive = scratch / "shop060619.zip";

  const auto pack = RunTool("pack " + Quoted(archive) + " " + Quoted(scratch / "work"));
  EXPECT_EQ(pack.status, 0) << pack.output;
  const auto unpack = RunTool("unpack " + Quoted(archive) + " " + Quoted(scratch / "out"));
  EXPECT_EQ(unpack.status, 0) << unpack.output;
  EXPECT_EQ(ReadText(scratch / "out/t1.frm"), "table definition");

  // The archive's folder does not exist, so packing fails with status 1. The message names the
  // path and the system's reason.
  const auto refused = RunTool("pack " + Quoted(scratch / "nowhere/shop.zip") + " " + Quoted(scratch / "work"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output,
            "EArchiveError--Unable to write archive " + scratch / "nowhere/shop.zip" + ": No such file or directory\n");

  const auto missing = RunTool("unpack " + Quoted(scratch / "missing.zip") + " " + Quoted(scratch / "out"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("EArchiveError--Unable to open archive"), std::string::npos) << missing.output;

  // A damaged entry is named and fails the run.
  std::string bytes = ReadText(archive);
  // ASSERT stops the test unless the text is found verbatim among the archive's bytes.
  const auto stored = bytes.find("table definition");
  ASSERT_NE(stored, std::string::npos);
  // XOR with 0x20 flips the case bit of the stored byte ('t', 0x74, becomes 'T', 0x54), so the
  // entry's content no longer matches what was packed.
  bytes[stored] ^= 0x20;
  WriteText(archive, bytes);
  // The copy extracted earlier is removed, so the check below shows that the damaged entry left no
  // file behind.
  std::filesystem::remove(scratch / "out/t1.frm");
  const auto damaged = RunTool("unpack " + Quoted(archive) + " " + Quoted(scratch / "out"));
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.output, "EArchiveError--Unable to extract t1.frm from archive " + archive + "\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "out/t1.frm"));

  // A pack request without its folder is a usage error, status 2, which is distinct from 1 for
  // failures.
  EXPECT_EQ(RunTool("pack " + Quoted(archive)).status, 2);
}

}  // namespace
}  // namespace sorvane
