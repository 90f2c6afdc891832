// Fuzzes the restore's unpacking of a backup archive. Each input is unpacked into a fresh
// scratch folder inside a fresh parent: nothing may appear beside the scratch folder, the
// scratch folder may hold only plain files named after the archive's entries, and the archive
// itself stays as it was.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "support/BackupArchive.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzFolders.h"

namespace {

namespace fs = std::filesystem;

// The bare names of the archive's entries as libzip reads them; none when it cannot be opened.
std::set<std::string> EntryBareNames(const std::string& archivePath) {
  std::set<std::string> names;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, nullptr);
  if (archive == nullptr) return names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) continue;
    const std::string_view entry(name);
    const auto cut = entry.find_last_of("/\\");
    names.emplace(cut == std::string_view::npos ? entry : entry.substr(cut + 1));
  }
  zip_discard(archive);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvane;
  using fuzz::Require;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fs::path archive = fuzz::ProcessFolder() / "backup.zip";
  fuzz::WriteBytes(archive, bytes);
  const fs::path parent = fuzz::FreshFolder(fuzz::ProcessFolder(), "restore-");
  const fs::path scratch = parent / "tempvideodata";
  fs::create_directory(scratch);

  try {
    UnpackBackupArchive(archive.string(), scratch.string());
  } catch (const EArchiveError&) {
    // an unreadable archive is refused, and must leave the folder as it was
  }

  for (const auto& entry : fs::directory_iterator(parent)) {
    Require(entry.path() == scratch, "nothing appears beside the working folder");
  }
  const std::set<std::string> names = EntryBareNames(archive.string());
  for (const auto& entry : fs::directory_iterator(scratch)) {
    Require(entry.is_regular_file() && !entry.is_symlink(), "the working folder receives plain files only");
    Require(names.count(entry.path().filename().string()) == 1, "each file unpacked is named after an entry");
  }
  Require(fuzz::ReadBytes(archive) == bytes, "unpacking leaves the archive as it was");
  fs::remove_all(parent);
  return 0;
}
