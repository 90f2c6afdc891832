// Test kit for the file utilities and the archive: generated contents, scratch folders and shell runs.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <filesystem>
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

// A file of `size` bytes that takes no room on the disk: its end is set, nothing is written.
inline bool MakeSparseFile(const std::string& path, std::uint64_t size) {
#ifdef _WIN32
  // The C library here extends a file by writing zeros, gigabytes of them; the system's own
  // end-of-file call leaves the gap unwritten, as POSIX's truncate does.
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Marked sparse, NTFS allocates nothing for the gap either; a file system without sparse files
  // refuses the mark and still sets the end.
  DWORD returned = 0;
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const bool sized = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return sized;
#else
  std::error_code error;
  { std::ofstream(path, std::ios::binary); }
  std::filesystem::resize_file(path, size, error);
  return !error;
#endif
}

}  // namespace sorvane::testing
