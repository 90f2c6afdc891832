// Extracting a backup archive's entries into a working folder under their bare names.
//
// Each entry is written to a new file of its own name in the folder and renamed into place
// only when it is complete and its CRC checked out: a failing entry leaves nothing behind and
// never spoils a file already there, and no name in the archive (nor a link already sitting in
// the folder) can make extraction write anywhere but the folder itself. An archive is trusted
// no further than its own directory: what it declares must fit on the disk, an entry may not
// inflate past its declared size, and two entries may not claim one file.
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "support/BackupArchive.h"
#include "support/FileHandle.h"
#include "support/FileUtils.h"
#include "support/PlatformFiles.h"
#include "support/ZipArchive.h"

namespace sorvane {

namespace {

constexpr std::size_t kCopyBytes = 1 << 20;
constexpr std::uint64_t kNoDisk = std::uint64_t{1} << 62;

struct TCloseEntry {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// The entry name's last part: folder parts are dropped, and "/" and "\" both separate them.
std::string BareName(const std::string& entryName) {
  const auto cut = entryName.find_last_of("/\\");
  return cut == std::string::npos ? entryName : entryName.substr(cut + 1);
}

bool IsFileName(const std::string& bareName) { return !bareName.empty() && bareName != "." && bareName != ".."; }

// A new, empty file of a hidden name of its own in `folder` (which ends with a separator).
TFileHandle CreatePartFile(const std::string& folder, std::string& path) {
  static std::mt19937_64 random{std::random_device{}()};
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char name[48];
    std::snprintf(name, sizeof name, ".sorvane-%016llx.part", static_cast<unsigned long long>(random()));
    path = folder + name;
    // "x": created here or not at all, never through a link of that name.
    if (TFileHandle file = OpenFile(path, "wbx")) return file;
    if (errno != EEXIST) break;
  }
  return nullptr;
}

// What an extraction asks between its pieces of work: a stop raises EArchiveError.
class TStopQuestion {
 public:
  TStopQuestion(const std::function<bool()>& stopAsked, const std::string& archivePath)
      : stopAsked_(stopAsked), archivePath_(archivePath) {}
  void RaiseIfStopped() const {
    if (stopAsked_ && stopAsked_()) throw EArchiveError("The unpacking of " + archivePath_ + " was stopped");
  }

 private:
  const std::function<bool()>& stopAsked_;
  const std::string& archivePath_;
};

// A part file being written: closed, then removed, on every way out but its renaming into place.
class TPartFile {
 public:
  TPartFile(TFileHandle file, std::string path) : file_(std::move(file)), path_(std::move(path)) {}
  ~TPartFile() {
    file_.reset();
    if (!kept_) RemoveFile(path_);
  }
  TPartFile(const TPartFile&) = delete;
  TPartFile& operator=(const TPartFile&) = delete;

  std::FILE* File() const { return file_.get(); }
  bool Close() { return std::fclose(file_.release()) == 0; }
  bool RenameTo(const std::string& finalPath) {
    std::error_code error;
    std::filesystem::rename(platform::NativePath(path_), platform::NativePath(finalPath), error);
    kept_ = !error;
    return kept_;
  }

 private:
  TFileHandle file_;
  std::string path_;
  bool kept_ = false;
};

// Decompresses the entry into `out`; libzip checks the CRC when it reaches the entry's end.
// Data past the declared size is never written: an entry that inflates further is damaged.
bool CopyEntryData(zip_t* archive, zip_uint64_t index, std::uint64_t size, std::FILE* out,
                   std::vector<char>& buffer, const TStopQuestion& stop) {
  std::unique_ptr<zip_file_t, TCloseEntry> entry(zip_fopen_index(archive, index, 0));
  if (!entry) return false;
  std::uint64_t copied = 0;
  while (true) {
    stop.RaiseIfStopped();
    const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (got < 0) return false;
    if (got == 0) return copied == size;
    if (static_cast<std::uint64_t>(got) > size - copied) return false;
    if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got)) {
      return false;
    }
    copied += static_cast<std::uint64_t>(got);
  }
}

bool SetLastWrite(const std::string& path, std::time_t lastWrite) {
  std::error_code error;
  const auto time = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(lastWrite));
  std::filesystem::last_write_time(platform::NativePath(path), time, error);
  return !error;
}

// Writes entry `index` as a complete file, with its time and attributes, under `finalPath`;
// false when it could not. A link is left out.
bool ExtractInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, const std::string& folder,
                 const std::string& finalPath, std::vector<char>& buffer, const TStopQuestion& stop) {
  zip_uint8_t hostSystem = 0;
  zip_uint32_t external = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &hostSystem, &external) != 0 ||
      platform::IsLinkEntry(hostSystem, external)) {
    return true;
  }
  std::string partPath;
  TFileHandle out = CreatePartFile(folder, partPath);
  if (!out) return false;
  TPartFile part(std::move(out), partPath);
  const bool copied = CopyEntryData(archive, index, stat.size, part.File(), buffer, stop);
  return part.Close() && copied && SetLastWrite(partPath, stat.mtime) &&
         platform::ApplyExternalAttributes(partPath, hostSystem, external) && part.RenameTo(finalPath);
}

// The space an archive's declared sizes need, with room to spare for the file system's own
// bookkeeping: a sixteenth more and 1 MiB.
std::uint64_t NeededSpace(std::uint64_t declared) { return declared + declared / 16 + (1u << 20); }

std::string MiB(std::uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

}  // namespace

std::vector<std::string> UnpackBackupArchive(const std::string& archivePath, const std::string& folderPath) {
  return UnpackBackupArchive(archivePath, folderPath, nullptr);
}

std::vector<std::string> UnpackBackupArchive(const std::string& archivePath, const std::string& folderPath,
                                             const std::function<bool()>& stopAsked) {
  const TStopQuestion stop(stopAsked, archivePath);
  if (!FolderExists(folderPath)) throw EArchiveError("The folder " + folderPath + " does not exist");
  TZipArchive archive = OpenZipArchive(archivePath, ZIP_RDONLY);
  const std::string folder = RemoveTrailingSeparator(folderPath) + kPathSeparator;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);

  // Everything is checked before the first file is written.
  std::vector<std::optional<zip_stat_t>> stats;
  std::map<std::string, std::string> entryOfName;
  std::uint64_t declared = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
      stats.emplace_back();
      continue;
    }
    stats.emplace_back(stat);
    const std::string name = BareName(stat.name);
    if (!IsFileName(name)) continue;
    if (const auto [earlier, added] = entryOfName.emplace(name, stat.name); !added) {
      throw EArchiveError("The archive " + archivePath + " holds two entries for the file " + name + " (" +
                          earlier->second + " and " + stat.name + ")");
    }
    // Sizes that add up past what a disk holds need not add up exactly.
    declared = std::min<std::uint64_t>(declared + std::min<std::uint64_t>(stat.size, kNoDisk), kNoDisk);
  }
  const auto free = platform::FreeSpace(folder);
  if (free && NeededSpace(declared) > *free) {
    throw EArchiveError("The archive " + archivePath + " unpacks to " + MiB(declared) + ", more than the " +
                        MiB(*free) + " free in " + folderPath);
  }

  std::vector<char> buffer(kCopyBytes);
  std::vector<std::string> skipped;
  for (zip_int64_t i = 0; i < count; ++i) {
    stop.RaiseIfStopped();
    const auto& stat = stats[static_cast<std::size_t>(i)];
    if (!stat) {
      skipped.push_back("entry " + std::to_string(i + 1));
      continue;
    }
    const std::string name = BareName(stat->name);
    // A failing entry is skipped and the others go on; the caller decides what a gap means.
    if (IsFileName(name) &&
        !ExtractInto(archive.get(), static_cast<zip_uint64_t>(i), *stat, folder, folder + name, buffer, stop))
      skipped.push_back(name);
  }
  return skipped;
}

}  // namespace sorvane
