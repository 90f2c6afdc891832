// An open C file that closes itself.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "support/PlatformFiles.h"

namespace sorvane {

struct TCloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFileHandle = std::unique_ptr<std::FILE, TCloseFile>;

inline TFileHandle OpenFile(const std::string& path, const char* mode) {
  return TFileHandle(platform::OpenFileWithMode(path, mode));
}

// Writes a new file whole: one already there, or a link of its name, is never written through.
// False, with errno telling why where the open failed, when it cannot.
inline bool WriteNewFile(const std::string& path, const std::string& text) {
  TFileHandle out = OpenFile(path, "wbx");
  if (!out) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
  return std::fclose(out.release()) == 0 && written;
}

}  // namespace sorvane
