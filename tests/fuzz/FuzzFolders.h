// Folders and files of a fuzz target's own under the system's temporary folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzCheck.h"

namespace sorvane::fuzz {

// A new, empty folder of a random name inside `parent`.
inline std::filesystem::path FreshFolder(const std::filesystem::path& parent, std::string_view prefix) {
  static std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = parent / (std::string(prefix) + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) return path;
  }
  Require(false, "a fresh folder can be made in the temporary folder");
  return {};
}

// One folder per fuzzing process, removed with its contents when the process ends.
inline const std::filesystem::path& ProcessFolder() {
  static const std::filesystem::path path = [] {
    std::filesystem::path made = FreshFolder(std::filesystem::temp_directory_path(), "sorvane-fuzz-");
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(ProcessFolder(), error);
    });
    return made;
  }();
  return path;
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  Require(!out.fail(), "the input can be written to a scratch file");
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace sorvane::fuzz
