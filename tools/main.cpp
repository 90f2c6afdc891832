// sorvane-tool: the program's engine and support code behind a console face.
#include <algorithm>
#include <cstring>
#include <iostream>

#include "tools/CommandLine.h"
#include "tools/EngineCommands.h"
#include "tools/ToolCommand.h"

namespace sorvane::tool {

namespace {

using Args = std::vector<std::string>;

// Builds the argument list that RunEngine expects, with the command's name first; for example,
// "tables" with {"db1", "--host", "h"} gives {"tables", "db1", "--host", "h"}.
Args Named(const char* command, const Args& args) {
  Args named{command};
  named.insert(named.end(), args.begin(), args.end());
  return named;
}

}  // namespace

// The table is built once, on the first call, and its order is the order of the general usage
// listing. Without a connection option, exec and query stay local and print text. Entries that
// leave connects unset take no connection help.
const std::vector<ToolCommand>& AllCommands() {
  static const std::vector<ToolCommand> commands = {
      {"cipher", "< lines 'enc PASSHEX ECB TICK1 TICK2 PLAINHEX' or 'dec PASSHEX ECB STORED'", RunCipher},
      {"encrypt-password", "< password: prints the text to store under password in sorvane.ini", RunEncryptPassword},
      {"pack", "ARCHIVE FOLDER: packs the folder's plain files into the zip archive (an existing one is extended)", RunPack},
      {"unpack", "ARCHIVE FOLDER: extracts every entry of the zip archive into the folder", RunUnpack},
      {"split", "FILE: prints each statement of a script as the batch runner cuts it (JSON strings)", RunSplit},
      {"exec", "FILE: prints the text sent for each statement of a script (JSON strings)\n"
               "      exec SQL with a connection option: runs the statements on the server",
       [](const Args& a) { return HasConnectionOption(a) ? RunEngine(Named("exec", a)) : RunExec(a); }, true},
      {"query", "FILE: prints the text a query reports, then the text it sends (JSON strings)\n"
                "      query SQL with a connection option: prints the rows, tab-separated, under a header line",
       [](const Args& a) { return HasConnectionOption(a) ? RunEngine(Named("query", a)) : RunQuery(a); }, true},
      {"databases", "[CONNECTION]: lists the server's databases", [](const Args& a) { return RunEngine(Named("databases", a)); }, true},
      {"tables", "DB [CONNECTION]: lists a database's tables", [](const Args& a) { return RunEngine(Named("tables", a)); }, true},
      {"backup", "DB... --folder DIR [--undated] | --archive FILE | --archive-dir DIR [--work-folder W]\n"
                 "      [--data-files program|server] [--connections N] [CONNECTION]",
       [](const Args& a) { return RunEngine(Named("backup", a)); }, true},
      {"restore", "DB --folder DIR | --archive FILE [--work-folder W] [--data-files program|server]\n      [--connections N] [CONNECTION]",
       [](const Args& a) { return RunEngine(Named("restore", a)); }, true},
      {"repair", "DB... [CONNECTION]", [](const Args& a) { return RunEngine(Named("repair", a)); }, true},
      {"optimize", "DB... [CONNECTION]", [](const Args& a) { return RunEngine(Named("optimize", a)); }, true},
      {"run-script", "FILE [CONNECTION]", [](const Args& a) { return RunEngine(Named("run-script", a)); }, true},
  };
  // CommandNamed hands out pointers into this static vector, so those pointers stay valid until
  // the program ends.
  return commands;
}

}  // namespace sorvane::tool

namespace {

using sorvane::tool::AllCommands;
using sorvane::tool::ToolCommand;

// Shown under the general usage and under the usage of every command whose connects is true.
constexpr char kConnectionHelp[] =
    "CONNECTION: --host H (default localhost), --login L (default root), and the password from\n"
    "--password-file F, --password-env NAME, -p (typed) or --ini FILE (a sorvane.ini);\n"
    "--tls off|preferred|required|verify (default preferred: TLS when the server offers it),\n"
    "--tls-ca FILE (the CA file that verify checks the server's certificate against);\n"
    "--compression on|off (default: on with a server on another computer, off on this one);\n"
    "--monitor prints every statement sent and its result on standard output.\n"
    "Options may stand anywhere on the line, before or after the command.\n";
// PrintCommandUsage adds this only when a command's usage text contains "--data-files", which here
// means backup and restore.
constexpr char kDataFilesHelp[] =
    "--data-files program (the default: the program reads and writes the rows over its connection) or\n"
    "server (the server writes and reads the data files itself, in a folder it shares with the program).\n"
    "--connections N: how many connections carry the rows at once, 1 to 8 (default 2; 1 carries them on\n"
    "the main connection alone).\n";

// Printed wherever kDataFilesHelp is, so it reaches the same two commands.
constexpr char kProgressHelp[] =
    "On a terminal, backup and restore show their progress on standard error. Ctrl-C stops them:\n"
    "a stopped backup removes what it wrote, a stopped restore puts the database back as it was.\n";

// It answers 2 so that main can return it as the code for a wrong command line. After a help
// request, main discards that value and returns 0.
int PrintUsage(std::ostream& out) {
  out << "usage: sorvane-tool COMMAND [ARG...]   (sorvane-tool COMMAND --help: that command's usage)\n\ncommands:\n";
  for (const auto& c : AllCommands()) out << "  " << c.name << ' ' << c.usage << '\n';
  out << '\n' << kDataFilesHelp << kProgressHelp << kConnectionHelp;
  return 2;
}

void PrintCommandUsage(const ToolCommand& command, std::ostream& out) {
  out << "usage: sorvane-tool " << command.name << ' ' << command.usage << '\n';
  // This rests on the usage text. A usage string without "--data-files" loses both the data-files
  // help and the progress help.
  if (std::strstr(command.usage, "--data-files")) out << '\n' << kDataFilesHelp << kProgressHelp;
  if (command.connects) out << '\n' << kConnectionHelp;
}

// Compares the exact name against the table's entries and answers nullptr when nothing matches.
const ToolCommand* CommandNamed(const std::string& name) {
  for (const auto& c : AllCommands())
    if (name == c.name) return &c;
  return nullptr;
}

// Where the command stands: the first word that is neither an option nor an option's value.
std::size_t CommandPosition(const std::vector<std::string>& args) {
  // An argument longer than one character that starts with '-' counts as an option, so a lone "-"
  // counts as a word. For example, {"--host", "h", "tables"} skips "h" and answers 2.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].size() > 1 && args[i][0] == '-') {
      if (sorvane::tool::TakesValue(args[i])) ++i;
      continue;
    }
    return i;
  }
  // Either every argument is an option or an option's value, or the list is empty.
  return args.size();
}

// The flag counts wherever it stands, before or after the command word.
bool AsksForHelp(const std::vector<std::string>& args) {
  return std::find_if(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; }) !=
         args.end();
}

}  // namespace

int main(int argc, char** argv) {
  sorvane::tool::ShowUtf8OnConsole();
  std::vector<std::string> args = sorvane::tool::CommandLineArguments(argc, argv);
  const std::size_t at = CommandPosition(args);
  // With no command word, usage goes to standard error with exit code 2, or to standard output
  // with 0 when help was asked for.
  if (at == args.size()) {
    if (!AsksForHelp(args)) return PrintUsage(std::cerr);
    PrintUsage(std::cout);
    return 0;
  }
  const std::string name = args[at];
  // Removing the command word hands the subcommand only its operands and options, with their order
  // kept.
  args.erase(args.begin() + static_cast<std::ptrdiff_t>(at));
  if (name == "help") {
    // Only the first argument left is looked up, so "help" followed by an unknown word, or by
    // nothing, prints the general usage.
    const ToolCommand* command = args.empty() ? nullptr : CommandNamed(args[0]);
    if (!command) PrintUsage(std::cout);
    else PrintCommandUsage(*command, std::cout);
    return 0;
  }
  const ToolCommand* command = CommandNamed(name);
  if (!command) {
    std::cerr << "sorvane-tool: unknown command '" << name << "'\n";
    return PrintUsage(std::cerr);
  }
  // "COMMAND --help" shows that command's usage and exits with 0 without running the command.
  if (AsksForHelp(args)) {
    PrintCommandUsage(*command, std::cout);
    return 0;
  }
  // The subcommand's return value becomes the process's exit code.
  return command->run(args);
}
