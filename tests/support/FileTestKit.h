// Test kit for the file utilities and the archive: generated contents and shell runs.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <random>
#include <string>

#include "tests/ScratchFolder.h"
#include "tests/TestFiles.h"

namespace sorvane::testing {

inline std::string RandomBytes(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(length, '\0');
  for (auto& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Rows of a table as text: compresses well, yet not to nothing.
inline std::string TextRows(std::size_t length, unsigned seed) {
  static const char* const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < length) {
    text += std::to_string(random() % 100000) + '\t' + kWords[random() % 8] + ' ' + kWords[random() % 8] + '\t' +
            std::to_string(random() % 1000) + ".00\n";
  }
  text.resize(length);
  return text;
}

struct TShellRun {
  int status = -1;
  std::string output;
};

// Runs a shell command line and gives its exit status and standard output.
inline TShellRun RunShell(const std::string& command) {
  TShellRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace sorvane::testing
