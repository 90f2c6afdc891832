// Test kit for the file utilities and the archive: generated contents, scratch folders and shell runs.
#pragma once

#include <random>
#include <string>

#include "tests/ScratchFolder.h"
#include "tests/ShellRun.h"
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

}  // namespace sorvane::testing
