// One subcommand of sorvane-tool: its name, its argument summary and its entry point.
#pragma once

#include <string>
#include <vector>

namespace sorvane::tool {

struct ToolCommand {
  const char* name;
  const char* usage;  // the arguments, as shown by "sorvane-tool help"
  int (*run)(const std::vector<std::string>& args);
  bool connects = false;  // takes the connection options
};

// Every subcommand; each lives in the file of its own subsystem.
const std::vector<ToolCommand>& AllCommands();

// Password cipher (tools/CipherCommands.cpp).
int RunCipher(const std::vector<std::string>& args);
int RunEncryptPassword(const std::vector<std::string>& args);

// Backup archive (tools/ArchiveCommands.cpp).
int RunPack(const std::vector<std::string>& args);
int RunUnpack(const std::vector<std::string>& args);

// SQL execution layer (tools/SqlTextCommands.cpp).
int RunSplit(const std::vector<std::string>& args);
int RunExec(const std::vector<std::string>& args);
int RunQuery(const std::vector<std::string>& args);

}  // namespace sorvane::tool
