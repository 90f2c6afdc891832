// sorvane-tool split, exec and query: what the SQL layer makes of a script's text, no server needed.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sql/QueryText.h"
#include "sql/SqlScanner.h"
#include "sql/StatementText.h"
#include "sql/TextLines.h"
#include "support/PlatformFiles.h"
#include "tools/ToolCommand.h"

namespace sorvane::tool {

namespace {

// One JSON string in which every byte is one character: printable ASCII as itself, any other
// byte as \u00XX, so that CR, LF and 8-bit bytes stay visible and exact.
std::string JsonByteString(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      json += c;
    } else {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 0xf];
    }
  }
  return json + '"';
}

// Reads FILE as a script is read; answers false after saying why on standard error.
bool ReadScriptLines(const std::vector<std::string>& args, const char* command, std::vector<std::string>& lines) {
  if (args.size() != 1) {
    std::cerr << "usage: sorvane-tool " << command << " FILE\n";
    return false;
  }
  std::error_code error;
  std::ifstream in;
  const std::filesystem::path path = platform::NativePath(args[0]);
  if (!std::filesystem::is_directory(path, error)) in.open(path, std::ios::binary);
  std::ostringstream text;
  if (in.is_open()) text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    std::cerr << "sorvane-tool: cannot read " << args[0] << '\n';
    if (std::string_view(command) != "split")
      std::cerr << "(to run statements on a server, add a connection option: sorvane-tool " << command
                << " SQL --host localhost)\n";
    return false;
  }
  lines = SplitLines(text.str());
  return true;
}

// Prints, for each statement the batch runner would run, what the given function makes of it.
template <typename Shown>
int PrintStatements(const std::vector<std::string>& args, const char* command, Shown shown) {
  std::vector<std::string> lines;
  if (!ReadScriptLines(args, command, lines)) return 2;
  TSqlScanner scanner(JoinLinesCrLf(lines));
  for (std::string statement; !(statement = scanner.ExtractStatement()).empty();) {
    std::cout << JsonByteString(shown(statement)) << '\n';
  }
  return 0;
}

}  // namespace

int RunSplit(const std::vector<std::string>& args) {
  return PrintStatements(args, "split", [](const std::string& statement) { return statement; });
}

int RunExec(const std::vector<std::string>& args) {
  return PrintStatements(args, "exec", [](const std::string& statement) { return PrepareStatementText(statement); });
}

int RunQuery(const std::vector<std::string>& args) {
  std::vector<std::string> lines;
  if (!ReadScriptLines(args, "query", lines)) return 2;
  const std::string reported = BuildQueryText(lines);
  std::cout << JsonByteString(reported) << '\n' << JsonByteString(PrepareStatementText(reported)) << '\n';
  return 0;
}

}  // namespace sorvane::tool
