// Extracting a backup archive's entries into a working folder under their bare names.
//
// Each entry is written to a new file of its own name in the folder and renamed into place
// only when it is complete and its CRC checked out: a failing entry leaves nothing behind and
// never spoils a file already there, and no name in the archive (nor a link already sitting in
// the folder) can make extraction write anywhere but the folder itself.
#include <zip.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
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

// Decompresses the entry into `out`; libzip checks the CRC when it reaches the entry's end.
bool CopyEntryData(zip_t* archive, zip_uint64_t index, std::uint64_t size, std::FILE* out,
                   std::vector<char>& buffer) {
  std::unique_ptr<zip_file_t, TCloseEntry> entry(zip_fopen_index(archive, index, 0));
  if (!entry) return false;
  std::uint64_t copied = 0;
  while (true) {
    const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (got < 0) return false;
    if (got == 0) return copied == size;
    if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got)) {
      return false;
    }
    copied += static_cast<std::uint64_t>(got);
  }
}

bool SetLastWrite(const std::string& path, std::time_t lastWrite) {
  std::error_code error;
  const auto time = std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(lastWrite));
  std::filesystem::last_write_time(path, time, error);
  return !error;
}

// Writes entry `index` as a complete file, with its time and attributes, under `finalPath`;
// false when it could not. A link is left out.
bool ExtractInto(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, const std::string& folder,
                 const std::string& finalPath, std::vector<char>& buffer) {
  zip_uint8_t hostSystem = 0;
  zip_uint32_t external = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &hostSystem, &external) != 0 ||
      platform::IsLinkEntry(hostSystem, external)) {
    return true;
  }
  std::string partPath;
  TFileHandle out = CreatePartFile(folder, partPath);
  if (!out) return false;
  const bool copied = CopyEntryData(archive, index, stat.size, out.get(), buffer);
  const bool closed = std::fclose(out.release()) == 0;
  std::error_code error;
  if (copied && closed && SetLastWrite(partPath, stat.mtime) &&
      platform::ApplyExternalAttributes(partPath, hostSystem, external)) {
    std::filesystem::rename(partPath, finalPath, error);
    if (!error) return true;
  }
  std::filesystem::remove(partPath, error);
  return false;
}

}  // namespace

std::vector<std::string> UnpackBackupArchive(const std::string& archivePath, const std::string& folderPath) {
  if (!FolderExists(folderPath)) throw EArchiveError("The folder " + folderPath + " does not exist");
  TZipArchive archive = OpenZipArchive(archivePath, ZIP_RDONLY);
  const std::string folder = RemoveTrailingSeparator(folderPath) + kPathSeparator;
  std::vector<char> buffer(kCopyBytes);
  std::vector<std::string> skipped;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), index, 0, &stat) != 0) {
      skipped.push_back("entry " + std::to_string(i + 1));
      continue;
    }
    const std::string name = BareName(stat.name);
    // A failing entry is skipped and the others go on; the caller decides what a gap means.
    if (IsFileName(name) && !ExtractInto(archive.get(), index, stat, folder, folder + name, buffer))
      skipped.push_back(name);
  }
  return skipped;
}

}  // namespace sorvane
