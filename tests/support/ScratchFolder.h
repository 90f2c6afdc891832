// Test kit for the file utilities and the archive: a scratch folder, file helpers, shell runs.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace sorvane::testing {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::random_device random;
    path_ = (std::filesystem::temp_directory_path() / ("sorvane-test-" + std::to_string(random()))).string();
    std::filesystem::create_directories(path_);
  }
  ~TScratchFolder() {
    std::error_code error;
    // Read-only folders left by a test must not keep their contents.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->is_directory() && !it->is_symlink()) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
      }
    }
    std::filesystem::remove_all(path_, error);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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
