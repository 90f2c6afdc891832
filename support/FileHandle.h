// An open C file that closes itself.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace sorvane {

struct TCloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TCloseFile>;

inline TFileHandle OpenFile(const std::string& path, const char* mode) {
  return TFileHandle(std::fopen(path.c_str(), mode));
}

}  // namespace sorvane
