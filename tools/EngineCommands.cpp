// sorvane-tool's face of the maintenance engine: the program's operations for scripts and schedulers.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <strings.h>

#include "app/Settings.h"
#include "engine/BackupFolder.h"
#include "engine/BatchConventions.h"
#include "engine/BkData.h"
#include "engine/LocalDate.h"
#include "engine/ConnectionPool.h"
#include "engine/ProgramDataFiles.h"
#include "sql/TlsMode.h"
#include "engine/WorkFolder.h"
#include "support/FileUtils.h"
#include "support/PlatformFiles.h"
#include "tools/ConsoleInput.h"
#include "tools/ConsoleSignals.h"
#include "tools/EngineCommands.h"
#include "tools/ToolCommand.h"
#include "tools/ToolUi.h"

namespace sorvane::tool {

namespace {

// Problems with the command line. RunEngine turns these into exit status 2, and every other
// exception into status 1.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The command line of an engine command: options anywhere, the rest in order.
struct TEngineArgs {
  // Keyed by the option as typed. A repeated option keeps its last value.
  std::map<std::string, std::string> values;  // --host, --login, --folder, …
  bool monitor = false;
  bool undated = false;
  bool promptPassword = false;
  std::vector<std::string> words;  // the command and its operands

  std::optional<std::string> Value(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
};

// The options that take the next argument as their value.
const char* const kValueOptions[] = {"--host",    "--login",  "--password-file", "--password-env", "--ini",
                                     "--tls",     "--tls-ca", "--folder",        "--archive",      "--archive-dir",
                                     "--work-folder", "--data-files", "--compression", "--connections"};
// The options that HasConnectionOption looks for, beside -p and --monitor.
const char* const kConnectionOptions[] = {"--host", "--login", "--password-file", "--password-env",
                                          "--ini",  "--tls",   "--tls-ca"};

// Options may come before, between or after the words. "--" is only dropped and does not end
// option parsing, so in "backup -- -x" the "-x" is still an unknown option.
TEngineArgs ParseEngineArgs(const std::vector<std::string>& args) {
  TEngineArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--monitor") {
      parsed.monitor = true;
    } else if (arg == "--undated") {
      parsed.undated = true;
    } else if (arg == "-p") {
      parsed.promptPassword = true;
    } else if (TakesValue(arg)) {
      // The next argument is taken as it stands, even when it starts with a dash: "--login -p"
      // sets the login to "-p".
      if (i + 1 >= args.size()) throw TUsageError(arg + " needs a value");
      parsed.values[arg] = args[++i];
      // The values that can be checked without a server are checked here, so a wrong one stops the
      // run with status 2 before any connection.
      if (arg == "--tls" && !TlsModeNamed(parsed.values[arg]))
        throw TUsageError("--tls takes " + std::string(kTlsModeNames) + ", not " + parsed.values[arg]);
      if (arg == "--compression" && parsed.values[arg] != "on" && parsed.values[arg] != "off")
        throw TUsageError("--compression takes on or off, not " + parsed.values[arg]);
      if (arg == "--data-files" && !DataFilesByNamed(parsed.values[arg]))
        throw TUsageError("--data-files takes " + std::string(kDataFilesByNames) + ", not " + parsed.values[arg]);
      if (arg == "--connections" && !ConnectionsNamed(parsed.values[arg]))
        throw TUsageError("--connections takes a number from 1 to " + std::to_string(kMostConnections) + ", not " +
                          parsed.values[arg]);
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
      throw TUsageError("unknown option " + arg);
    } else if (arg != "--") {
      parsed.words.push_back(arg);
    }
  }
  return parsed;
}

// The password is only the first line of the file, without a trailing CR, so an empty file gives
// the empty password.
std::string FirstLineOf(const std::string& path) {
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  if (!in) throw TUsageError("cannot read the password file " + path);
  std::string line;
  std::getline(in, line);
  StripLineEnd(line);
  return line;
}

// Host, login and password: a settings file named by --ini gives all three as the window reads
// them, and the other options override what they name.
void ApplyConnection(const TEngineArgs& args, TBkDataMod& engine) {
  // Used when neither --ini nor an option names a value. The TLS, data-file and connection
  // settings stay empty texts unless given.
  std::string host = "localhost";
  std::string login = "root";
  std::string tlsMode;
  std::string tlsCaFile;
  std::string dataFiles;
  std::string connections;
  if (auto ini = args.Value("--ini")) {
    if (!PathExists(*ini)) throw TUsageError("the settings file " + *ini + " does not exist");
    const TSettings settings = ReadSettings(*ini, "");
    host = settings.host;
    login = settings.login;
    tlsMode = settings.tlsMode;
    tlsCaFile = settings.tlsCaFile;
    dataFiles = settings.dataFiles;
    connections = settings.connections;
    // The settings file's password comes first, so that --password-file, --password-env or -p
    // below can replace it, in that order of precedence.
    engine.SetPassword(settings.password);
  }
  engine.SetHost(args.Value("--host").value_or(host));
  engine.SetLogin(args.Value("--login").value_or(login));
  engine.SetTlsMode(args.Value("--tls").value_or(tlsMode));
  engine.SetTlsCaFile(args.Value("--tls-ca").value_or(tlsCaFile));
  engine.SetDataFiles(args.Value("--data-files").value_or(dataFiles));
  engine.SetConnections(args.Value("--connections").value_or(connections));
  // Compression is left to the engine unless --compression is given.
  if (auto compression = args.Value("--compression")) engine.SetCompression(*compression == "on");
  if (auto file = args.Value("--password-file")) {
    engine.SetPassword(FirstLineOf(*file));
  } else if (auto name = args.Value("--password-env")) {
    // A variable that is set but empty is accepted, and gives the empty password.
    const char* value = std::getenv(name->c_str());
    if (!value) throw TUsageError("the environment variable " + *name + " is not set");
    engine.SetPassword(value);
  } else if (args.promptPassword) {
    engine.SetPassword(ReadPassword());
  }
}

// Adds the separator only when it is missing: "/tmp/b" becomes "/tmp/b/", and an empty folder
// becomes the separator alone.
std::string WithSeparator(const std::string& folder) {
  return !folder.empty() && folder.back() == kPathSeparator ? folder : folder + kPathSeparator;
}

// The table files of a backup folder, as the window lists them: sorted by name without regard
// to case.
std::vector<std::string> TableFilesOf(const std::string& folder) {
  // strcasecmp compares letters without regard to case, so "Alpha" comes before "beta", which
  // comes before "Gamma".
  if (!FolderExists(folder)) throw TUsageError("the folder " + folder + " does not exist");
  std::vector<std::string> names = TableFilesIn(folder);
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return names;
}

// The words after the command, with only a lower bound on their number; callers check an upper
// bound themselves. Requires words to be non-empty, which RunEngine ensures.
std::vector<std::string> Operands(const TEngineArgs& args, std::size_t least, const char* what) {
  std::vector<std::string> operands(args.words.begin() + 1, args.words.end());
  if (operands.size() < least) throw TUsageError(args.words[0] + " needs " + what);
  return operands;
}

// Prints a tab-separated header of field names, then one line per row with the values in field
// order.
void PrintQueryRows(const TDbQuery& query) {
  for (std::size_t c = 0; c < query.FieldCount(); ++c) std::cout << (c ? "\t" : "") << query.Field(c).Name();
  std::cout << '\n';
  for (const auto& row : query.Rows()) {
    for (std::size_t c = 0; c < row.size(); ++c) std::cout << (c ? "\t" : "") << row[c];
    std::cout << '\n';
  }
}

// Says so when Ctrl-C came between two databases of a command: the rest are not touched.
bool StoppedBefore(const std::string& command, const std::string& db, TToolUi& ui) {
  // Checked before each database, so a Ctrl-C that came during one database stops the loop before
  // the next.
  if (!ui.StopRequested()) return false;
  ui.ShowMessage("The " + command + " was stopped before " + db + ", which was not touched.");
  return true;
}

bool Backup(const TEngineArgs& args, TBkDataMod& engine, TToolUi& ui) {
  const auto databases = Operands(args, 1, "at least one database");
  const auto folder = args.Value("--folder");
  const auto archive = args.Value("--archive");
  const auto archiveDir = args.Value("--archive-dir");
  // Each present option counts as 1, so giving both --folder and --archive sums to 2 and is
  // refused, as is giving neither.
  if (!!folder + !!archive + !!archiveDir != 1)
    throw TUsageError("backup needs exactly one of --folder, --archive and --archive-dir");
  if (archive && databases.size() != 1) throw TUsageError("--archive takes one database; use --archive-dir");
  const std::string base = args.Value("--work-folder").value_or("");
  bool ok = true;
  for (const auto& db : databases) {
    if (StoppedBefore("backup", db, ui)) return false;
    if (folder) {
      // ok comes last in the conjunction, so a failed database does not keep the following ones
      // from being backed up.
      ok = engine.BackupDB(db, *folder, !args.undated) && ok;
    } else {
      // One archive per database in --archive-dir, named from the database and today's date in
      // yymmdd form, ending in .zip.
      const std::string file = archive ? *archive : WithSeparator(*archiveDir) + db + TodayYymmdd() + ".zip";
      ok = engine.BackupDbToFile(db, file, base.empty() ? "" : WithSeparator(base)) && ok;
    }
  }
  return ok;
}

bool Restore(const TEngineArgs& args, TBkDataMod& engine) {
  const auto operands = Operands(args, 1, "one database");
  if (operands.size() != 1) throw TUsageError("restore takes one database");
  const auto folder = args.Value("--folder");
  const auto archive = args.Value("--archive");
  // Equal truth values mean both options or neither were given.
  if (!!folder == !!archive) throw TUsageError("restore needs exactly one of --folder and --archive");
  // The backup folder is listed and sorted before the restore, so a missing folder is reported as
  // a usage error.
  if (folder) return engine.RestoreDB(operands[0], *folder, TableFilesOf(*folder));
  const auto base = args.Value("--work-folder");
  // The archive is unpacked in a work folder under --work-folder when given, otherwise under the
  // system's temporary folder.
  const std::string work =
      base ? WithSeparator(*base) + kWorkFolderName : SystemTempFolder() + kPathSeparator + kWorkFolderName;
  return engine.RestoreDbFromFile(operands[0], *archive, work);
}

// Runs one command; true when every step succeeded. Failures the engine lets through leave here.
bool RunEngineCommand(const TEngineArgs& args, TBkDataMod& engine, TToolUi& ui) {
  const std::string& command = args.words.at(0);
  // Taken before the command runs, so that repair and optimize can tell whether they showed a
  // message.
  const int shownBefore = ui.Shown();
  if (command == "databases" || command == "tables") {
    // tables needs a database operand; any extra operands are ignored.
    const auto names = command == "databases" ? engine.GetDatabaseList()
                                              : engine.GetTableList(Operands(args, 1, "a database").at(0));
    for (const auto& name : names) std::cout << name << '\n';
    return true;
  }
  if (command == "backup") return Backup(args, engine, ui);
  if (command == "restore") return Restore(args, engine);
  if (command == "repair" || command == "optimize") {
    for (const auto& db : Operands(args, 1, "at least one database")) {
      if (StoppedBefore(command, db, ui)) return false;
      if (command == "repair") engine.RepairDB(db);
      else engine.OptimizeDB(db);
    }
    // Repair and optimize answer nothing: a message shown is their failure.
    return ui.Shown() == shownBefore;
  }
  if (command == "run-script") return engine.RunScriptFile(Operands(args, 1, "a script file").at(0));
  // exec and query report success here, without checking anything the engine returns.
  if (command == "exec") {
    engine.RunSql(Operands(args, 1, "a statement text").at(0));
    return true;
  }
  if (command == "query") {
    engine.OpenQuery(Operands(args, 1, "a statement text").at(0));
    PrintQueryRows(engine.Query());
    return true;
  }
  throw TUsageError("unknown command " + command);
}

}  // namespace

bool TakesValue(const std::string& option) {
  return std::find(std::begin(kValueOptions), std::end(kValueOptions), option) != std::end(kValueOptions);
}

// True when any argument is -p, --monitor or one of the connection options, wherever it stands.
bool HasConnectionOption(const std::vector<std::string>& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& arg) {
    return arg == "-p" || arg == "--monitor" ||
           std::find(std::begin(kConnectionOptions), std::end(kConnectionOptions), arg) !=
               std::end(kConnectionOptions);
  });
}

// Exit status 2 means a usage error, 1 a failed connection, command or unexpected exception, and 0
// success.
int RunEngine(const std::vector<std::string>& args) {
  TEngineArgs parsed;
  try {
    parsed = ParseEngineArgs(args);
    // A usage error here is printed before any UI exists, so it never mixes with a progress line.
    if (parsed.words.empty()) throw TUsageError("no command given");
  } catch (const TUsageError& e) {
    std::cerr << "sorvane-tool: " << e.what() << '\n';
    return 2;
  }
  // Progress is drawn only for a person watching a terminal: a script reading standard error
  // gets the messages alone.
  TToolUi ui(std::cerr, parsed.monitor ? &std::cout : nullptr, StandardErrorIsTerminal());
  TBkDataMod engine(ui);
  // The engine gets the same UI for messages and for its monitor output; --monitor sends the
  // latter to standard output.
  engine.SetMonitorMemo(&ui);
  // The operations that look for a stop take Ctrl-C as one; for the others it ends the tool at once.
  const std::string& command = parsed.words[0];
  // Only these commands check InterruptAsked, so only they install the handler.
  if (command == "backup" || command == "restore" || command == "repair" || command == "optimize") StopOnInterrupt();
  try {
    ApplyConnection(parsed, engine);
    if (!engine.Connect()) {
      ui.Say("Connection to the SQL server failed (host " + engine.GetHost() + ", login " + engine.GetLogin() +
             "). " + engine.ConnectFailure());
      return 1;
    }
    const bool ok = RunEngineCommand(parsed, engine, ui);
    // Progress is ended before disconnecting, so the line on the terminal is cleared whether the
    // command succeeded or not.
    ui.EndProgress();
    engine.Disconnect();
    return ok ? 0 : 1;
  } catch (const TUsageError& e) {
    // Clears any progress line first, so the message starts on a clean line.
    ui.EndProgress();
    std::cerr << "sorvane-tool: " << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    ui.EndProgress();
    ui.Say(FailureText(e));
    return 1;
  }
}

}  // namespace sorvane::tool
