// Whole files written and read back by the tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace sorvane {

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace sorvane
