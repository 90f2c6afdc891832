// sorvane-tool: the program's engine and support code behind a console face.
#include <cstring>
#include <iostream>

#include "tools/EngineCommands.h"
#include "tools/ToolCommand.h"

namespace sorvane::tool {

namespace {

using Args = std::vector<std::string>;

Args Named(const char* command, const Args& args) {
  Args named{command};
  named.insert(named.end(), args.begin(), args.end());
  return named;
}

}  // namespace

const std::vector<ToolCommand>& AllCommands() {
  static const std::vector<ToolCommand> commands = {
      {"cipher", "< lines 'enc PASSHEX ECB TICK1 TICK2 PLAINHEX' or 'dec PASSHEX ECB STORED'", RunCipher},
      {"encrypt-password", "< password: prints the text to store under password in sorvane.ini", RunEncryptPassword},
      {"pack", "ARCHIVE FOLDER: packs the folder's plain files into the zip archive (an existing one is extended)", RunPack},
      {"unpack", "ARCHIVE FOLDER: extracts every entry of the zip archive into the folder", RunUnpack},
      {"split", "FILE: prints each statement of a script as the batch runner cuts it (JSON strings)", RunSplit},
      {"exec", "FILE: prints the text sent for each statement of a script (JSON strings)\n"
               "      exec SQL with a connection option: runs the statements on the server",
       [](const Args& a) { return HasConnectionOption(a) ? RunEngine(Named("exec", a)) : RunExec(a); }},
      {"query", "FILE: prints the text a query reports, then the text it sends (JSON strings)\n"
                "      query SQL with a connection option: prints the rows, tab-separated, under a header line",
       [](const Args& a) { return HasConnectionOption(a) ? RunEngine(Named("query", a)) : RunQuery(a); }},
      {"databases", "[CONNECTION]: lists the server's databases", [](const Args& a) { return RunEngine(Named("databases", a)); }},
      {"tables", "DB [CONNECTION]: lists a database's tables", [](const Args& a) { return RunEngine(Named("tables", a)); }},
      {"backup", "DB... --folder DIR [--undated] | --archive FILE | --archive-dir DIR [--work-folder W] [CONNECTION]",
       [](const Args& a) { return RunEngine(Named("backup", a)); }},
      {"restore", "DB --folder DIR | --archive FILE [--work-folder W] [CONNECTION]",
       [](const Args& a) { return RunEngine(Named("restore", a)); }},
      {"repair", "DB... [CONNECTION]", [](const Args& a) { return RunEngine(Named("repair", a)); }},
      {"optimize", "DB... [CONNECTION]", [](const Args& a) { return RunEngine(Named("optimize", a)); }},
      {"run-script", "FILE [CONNECTION]", [](const Args& a) { return RunEngine(Named("run-script", a)); }},
  };
  return commands;
}

}  // namespace sorvane::tool

namespace {

int PrintUsage(std::ostream& out) {
  out << "usage: sorvane-tool COMMAND [ARG...]\n\ncommands:\n";
  for (const auto& c : sorvane::tool::AllCommands()) out << "  " << c.name << ' ' << c.usage << '\n';
  out << "\nCONNECTION: --host H (default localhost), --login L (default root), and the password from\n"
         "--password-file F, --password-env NAME, -p (typed) or --ini FILE (a sorvane.ini);\n"
         "--monitor prints every statement sent and its result on standard output.\n";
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
