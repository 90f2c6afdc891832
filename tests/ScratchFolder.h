// A scratch folder for one test.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace sorvane::testing {

// A fresh folder under the system's temporary folder, removed with its contents at the end.
// Readable and writable by a server on this machine, which writes backup files into it as its
// own system user.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::random_device random;
    path_ = (std::filesystem::temp_directory_path() / ("sorvane-test-" + std::to_string(random()))).string();
    std::filesystem::create_directories(path_);
    std::filesystem::permissions(path_, std::filesystem::perms::all);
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

}  // namespace sorvane::testing
