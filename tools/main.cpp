// sorvane-tool: the program's engine and support code behind a console face.
#include <cstring>
#include <iostream>

#include "tools/ToolCommand.h"

namespace sorvane::tool {

const std::vector<ToolCommand>& AllCommands() {
  static const std::vector<ToolCommand> commands = {
      {"cipher", "< lines 'enc PASSHEX ECB TICK1 TICK2 PLAINHEX' or 'dec PASSHEX ECB STORED'", RunCipher},
      {"encrypt-password", "< password: prints the text to store under password in sorvane.ini", RunEncryptPassword},
      {"pack", "ARCHIVE FOLDER: packs the folder's plain files into the zip archive (an existing one is extended)", RunPack},
      {"unpack", "ARCHIVE FOLDER: extracts every entry of the zip archive into the folder", RunUnpack},
      {"split", "FILE: prints each statement of a script as the batch runner cuts it (JSON strings)", RunSplit},
      {"exec", "FILE: prints the text sent for each statement of a script (JSON strings)", RunExec},
      {"query", "FILE: prints the text a query reports, then the text it sends (JSON strings)", RunQuery},
  };
  return commands;
}

}  // namespace sorvane::tool

namespace {

int PrintUsage(std::ostream& out) {
  out << "usage: sorvane-tool COMMAND [ARG...]\n\ncommands:\n";
  for (const auto& c : sorvane::tool::AllCommands()) out << "  " << c.name << ' ' << c.usage << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return PrintUsage(std::cerr);
  if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(std::cout);
    return 0;
  }
  for (const auto& c : sorvane::tool::AllCommands()) {
    if (std::strcmp(argv[1], c.name) == 0) return c.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::cerr << "sorvane-tool: unknown command '" << argv[1] << "'\n";
  return PrintUsage(std::cerr);
}
