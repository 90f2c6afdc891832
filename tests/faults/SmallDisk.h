// A small file system of its own for one test (a tmpfs, mounted as root): a disk that fills up,
// or a folder that cannot be written.
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace sorvane::testing {

inline bool RunningAsRoot() { return geteuid() == 0; }

class TSmallDisk {
 public:
  TSmallDisk(std::string path, std::size_t bytes) : path_(std::move(path)), options_("size=" + std::to_string(bytes)) {
    std::filesystem::create_directories(path_);
    // Without its own file system the test would fill or freeze the one the folder lies on: it
    // stops here instead (the exception fails the test).
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, (options_ + ",mode=0777").c_str()) != 0)
      throw std::runtime_error("cannot mount a tmpfs on " + path_ + ": " + std::strerror(errno));
  }
  ~TSmallDisk() { umount2(path_.c_str(), MNT_DETACH); }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Takes every byte that is still free.
  void Fill() {
    std::ofstream filler(path_ + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
    // The last part-block is taken byte by byte.
    filler.clear();
    while (filler.put('f') && filler.flush()) {
    }
  }
  void MakeReadOnly() {
    if (mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options_.c_str()) != 0)
      throw std::runtime_error("cannot make " + path_ + " read-only: " + std::strerror(errno));
  }

 private:
  std::string path_;
  std::string options_;
};

}  // namespace sorvane::testing
