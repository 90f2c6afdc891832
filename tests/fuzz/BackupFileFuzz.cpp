// Fuzzes how a restore reads the files of a backup, which may come from anywhere: the statements
// of a script as the standard client cuts them, a table's file and the database's file checked
// and read back, and file names turned back into table names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/BackupFileNames.h"
#include "engine/BackupFiles.h"
#include "engine/ClientScript.h"
#include "tests/fuzz/FuzzCheck.h"

namespace sorvane::fuzz {
namespace {

void CheckStatements(const std::string& text) {
  const auto statements = ScriptStatements(text);
  if (!statements) return;
  for (const auto& statement : *statements)
    Require(text.find(statement) != std::string::npos, "a statement is a stretch of the script");
}

// A file is refused, or what was read, written again, reads back the same (or is refused: a
// statement cut at another delimiter may hold a ";" that the server would refuse anyway).
void CheckTableFile(const std::string& text) {
  TTableContents read, again;
  try {
    read = ReadTableFile(text, "t", "t");
    again = ReadTableFile(TableFileText(read), "t", "t");
  } catch (const TBackupFileProblem&) {
    return;
  }
  Require(again.definition.create == read.definition.create && again.kind == read.kind &&
              again.dataColumns == read.dataColumns && again.sequenceState == read.sequenceState &&
              again.triggers.size() == read.triggers.size(),
          "a table's file written from what was read reads back the same");
}

void CheckDatabaseFile(const std::string& text) {
  TDatabaseContents read;
  try {
    ReadDatabaseFile(text, read);
  } catch (const TBackupFileProblem&) {
    return;
  }
  for (const auto& definition : read.routines) Require(!definition.create.empty(), "a routine has its CREATE");
}

void CheckFileNames(const std::string& text) {
  const std::string stem = FileStemOfName(text);
  Require(NameOfFileStem(stem) == text, "a name comes back from its file name");
  Require(stem.find_first_of("./\\:*?\"<>|'`") == std::string::npos, "a file name holds no character it may not");
}

}  // namespace
}  // namespace sorvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvane;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckStatements(text);
  fuzz::CheckTableFile(text);
  fuzz::CheckDatabaseFile(text);
  fuzz::CheckFileNames(text);
  return 0;
}
