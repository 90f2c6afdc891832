// Shell command lines run by the tests, as a person or a script would run them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#define popen _popen
#define pclose _pclose
#define WIFEXITED(status) true
#define WEXITSTATUS(status) (status)
#else
#include <sys/wait.h>
#endif

namespace sorvane::testing {

struct TShellRun {
  int status = -1;
  std::string output;
};

// Runs a command line through the system's shell (sh; cmd.exe on Windows) and gives its exit
// status and standard output. On Windows the output is read as text, so its line ends are "\n".
inline TShellRun RunShell(const std::string& command) {
  TShellRun run;
#ifdef _WIN32
  // cmd /c drops the first and the last quote of a line that holds more than two: the outer pair
  // given here, so that the line's own quotes stay as they are.
  FILE* pipe = popen(("\"" + command + "\"").c_str(), "r");
#else
  FILE* pipe = popen(command.c_str(), "r");
#endif
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::vector<std::string> OutputLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sets a variable of this process's environment, which the commands it starts inherit.
inline void SetVariable(const std::string& name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

// One word of a command line, as the platform's shell and the program it starts read it back.
inline std::string Quoted(const std::string& text) {
#ifdef _WIN32
  // A quote inside is doubled, which both cmd.exe (its quoted stretch goes on) and the C runtime
  // (one quote) read so; backslashes before a quote, or before the closing one, are doubled.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes : backslashes, '\\');
    quoted += c == '"' ? "\"\"" : std::string(1, c);
    backslashes = 0;
  }
  return quoted.append(2 * backslashes, '\\') + "\"";
#else
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// Where a command sends output that nobody reads.
#ifdef _WIN32
inline const std::string kNullDevice = "NUL";
#else
inline const std::string kNullDevice = "/dev/null";
#endif

// A program built beside the tests, named as its own system names it: a Windows program run by
// Wine was given its Linux path, which Wine shows as drive Z:.
inline std::string ProgramPath(std::string path) {
#ifdef _WIN32
  if (path.starts_with('/')) {
    for (auto& c : path) c = c == '/' ? '\\' : c;
    path = "Z:" + path;
  }
#endif
  return path;
}

// Text a program wrote to a file through its standard streams, with "\n" line ends: on Windows
// a console program's text streams write "\r\n".
inline std::string StreamText(std::string text) {
#ifdef _WIN32
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lf += text[i];
  }
  text = lf;
#endif
  return text;
}

}  // namespace sorvane::testing
