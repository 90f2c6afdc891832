// sorvane-tool's face of the backup archive: packing a folder into an archive and back.
#include <iostream>
#include <string>
#include <vector>

#include "support/BackupArchive.h"
#include "tools/ToolCommand.h"

namespace sorvane::tool {

namespace {

using TArchiveOperation = void (*)(const std::string& archive, const std::string& folder);

int RunArchiveOperation(const char* command, TArchiveOperation operation, const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::cerr << "usage: sorvane-tool " << command << " ARCHIVE FOLDER\n";
    return 2;
  }
  try {
    operation(args[0], args[1]);
    return 0;
  } catch (const Failure& failure) {
    std::cerr << failure.Kind() << "--" << failure.Message() << '\n';
    return 1;
  }
}

// The entries that came out stay; the ones that did not are named and make the run fail.
void UnpackEveryEntry(const std::string& archive, const std::string& folder) {
  std::string skipped;
  for (const auto& name : UnpackBackupArchive(archive, folder)) skipped += (skipped.empty() ? "" : ", ") + name;
  if (!skipped.empty()) throw EArchiveError("Unable to extract " + skipped + " from archive " + archive);
}

}  // namespace

int RunPack(const std::vector<std::string>& args) { return RunArchiveOperation("pack", PackBackupFolder, args); }

int RunUnpack(const std::vector<std::string>& args) { return RunArchiveOperation("unpack", UnpackEveryEntry, args); }

}  // namespace sorvane::tool
