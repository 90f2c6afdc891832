// Packing a working folder's plain files into a new zip archive that replaces any file of its name.
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/BackupArchive.h"
#include "support/DeflatedEntrySource.h"
#include "support/FileDeflater.h"
#include "support/FileHandle.h"
#include "support/FileUtils.h"
#include "support/PlatformFiles.h"
#include "support/ZipArchive.h"

namespace sorvane {

namespace {

struct TPlainFile {
  std::string name;
  platform::TEntryFacts facts;
};

// The files lying directly in the folder that a backup holds: regular files that are neither
// hidden nor system files, in the order the file system lists them.
std::vector<TPlainFile> PlainFilesOf(const std::string& folder) {
  std::vector<std::string> names;
  ListMatchingFiles(folder + kPathSeparator + "*.*", names);
  std::vector<TPlainFile> files;
  for (auto& name : names) {
    TPlainFile file{std::move(name), {}};
    if (platform::ReadEntryFacts(folder + kPathSeparator + file.name, false, file.facts) && file.facts.isFile &&
        (file.facts.attributes & (platform::kAttrHidden | platform::kAttrSystem)) == 0) {
      files.push_back(std::move(file));
    }
  }
  return files;
}

EArchiveError AddFailure(zip_t* archive, const std::string& archivePath, const std::string& name) {
  return EArchiveError("Unable to add " + name + " to archive " + archivePath + ": " + ZipErrorText(archive));
}

void AddEntry(zip_t* archive, const std::string& archivePath, TFileDeflater& deflater, const std::string& folder,
              const TPlainFile& file, TPackFailure& failure) {
  const std::size_t deflaterFile = deflater.AddFile(folder + kPathSeparator + file.name, file.facts.size);
  // libzip appends a new entry after the ones the archive holds.
  const auto entry = static_cast<zip_uint64_t>(zip_get_num_entries(archive, 0));
  zip_source_t* source =
      NewDeflatedEntrySource(archive, entry, deflater, deflaterFile, file.facts.size, file.facts.lastWrite, failure);
  if (source == nullptr) throw AddFailure(archive, archivePath, file.name);
  if (zip_file_add(archive, file.name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
    zip_source_free(source);
    throw AddFailure(archive, archivePath, file.name);
  }
  if (zip_file_set_mtime(archive, entry, file.facts.lastWrite, 0) != 0 ||
      zip_file_set_external_attributes(archive, entry, 0, platform::ZipHostSystem(),
                                       platform::ExternalAttributes(file.facts)) != 0) {
    throw AddFailure(archive, archivePath, file.name);
  }
}

EArchiveError WriteFailure(const std::string& archivePath, const std::string& reason) {
  return EArchiveError("Unable to write archive " + archivePath + ": " + reason);
}

// libzip writes no archive without entries; a backup of an empty folder is still an archive.
void WriteEmptyArchive(const std::string& path) {
  constexpr std::array<char, 22> kEndOfCentralDirectory = {'P', 'K', 5, 6};
  TFileHandle file = OpenFile(path, "wbx");
  if (!file) throw WriteFailure(path, std::generic_category().message(errno));
  const bool written = std::fwrite(kEndOfCentralDirectory.data(), 1, kEndOfCentralDirectory.size(), file.get()) ==
                       kEndOfCentralDirectory.size();
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    const std::string reason = std::generic_category().message(errno);
    RemoveFile(path);
    throw WriteFailure(path, reason);
  }
}

// Writes the folder's files as a complete archive into `path`, an empty file of ours; failures
// name `archivePath`, the archive it will become.
void WriteArchive(const std::string& path, const std::string& archivePath, const std::string& folder,
                  const std::function<bool()>& stopAsked) {
  // Declared before the archive, which holds sources that refer to them.
  TPackFailure failure;
  TFileDeflater deflater;
  TZipArchive archive = OpenZipArchive(path, ZIP_TRUNCATE);
  if (stopAsked) {
    // libzip asks while it writes; the question must not raise, as it is asked from within libzip.
    zip_register_cancel_callback_with_state(
        archive.get(),
        [](zip_t*, void* asked) -> int { return (*static_cast<const std::function<bool()>*>(asked))() ? 1 : 0; },
        nullptr, const_cast<std::function<bool()>*>(&stopAsked));
  }
  for (const auto& file : PlainFilesOf(folder)) AddEntry(archive.get(), archivePath, deflater, folder, file, failure);
  deflater.Start();
  if (zip_close(archive.get()) != 0) {
    throw WriteFailure(archivePath, failure.message.empty() ? ZipErrorText(archive.get()) : failure.message);
  }
  archive.release();
  platform::TEntryFacts facts;
  if (!platform::ReadEntryFacts(path, false, facts)) WriteEmptyArchive(path);
}

// The start of the private name under which a new archive is written beside the old one.
std::string FreshArchivePrefix(const std::string& archivePath) {
  // Windows takes "/" beside "\" (and a drive's ":"), so the name starts after whichever came last.
  const auto separator = std::find_if(archivePath.rbegin(), archivePath.rend(), platform::IsFolderSeparator);
  const std::size_t nameStart = archivePath.rend() - separator;
  return archivePath.substr(0, nameStart) + "." + archivePath.substr(nameStart) + "-";
}

}  // namespace

void PackBackupFolder(const std::string& archivePath, const std::string& folderPath) {
  PackBackupFolder(archivePath, folderPath, {});
}

void PackBackupFolder(const std::string& archivePath, const std::string& folderPath,
                      const std::function<bool()>& stopAsked) {
  if (!FolderExists(folderPath)) throw EArchiveError("The folder " + folderPath + " does not exist");
  const std::string folder = RemoveTrailingSeparator(folderPath);
  // Made here, under a name nobody could have prepared, and never through a link.
  const std::string fresh = platform::MakeUniqueFile(FreshArchivePrefix(archivePath));
  if (fresh.empty()) throw WriteFailure(archivePath, std::generic_category().message(errno));
  try {
    WriteArchive(fresh, archivePath, folder, stopAsked);
    // The old file (or a link of its name) is replaced whole, and only now that the new one is complete.
    std::error_code error;
    std::filesystem::rename(platform::NativePath(fresh), platform::NativePath(archivePath), error);
    if (error) throw WriteFailure(archivePath, error.message());
  } catch (...) {
    RemoveFile(fresh);
    throw;
  }
}

}  // namespace sorvane
