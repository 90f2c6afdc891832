// Packing a working folder's plain files into a new or existing zip archive.
#include <zip.h>

#include <array>
#include <cctype>
#include <set>
#include <cerrno>
#include <cstdio>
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

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The names an existing archive already holds, without regard to case. Only these keep a file
// out: two files of one folder whose names differ only in case are both packed, since a file
// system that tells them apart holds two tables there.
std::set<std::string> EarlierEntryNames(zip_t* archive) {
  std::set<std::string> names;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) names.insert(LowerCase(name));
  }
  return names;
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
    std::remove(path.c_str());
    throw WriteFailure(path, reason);
  }
}

}  // namespace

void PackBackupFolder(const std::string& archivePath, const std::string& folderPath) {
  if (!FolderExists(folderPath)) throw EArchiveError("The folder " + folderPath + " does not exist");
  const std::string folder = RemoveTrailingSeparator(folderPath);
  // Declared before the archive, which holds sources that refer to them.
  TPackFailure failure;
  TFileDeflater deflater;
  TZipArchive archive = OpenZipArchive(archivePath, ZIP_CREATE);
  const std::set<std::string> earlier = EarlierEntryNames(archive.get());
  for (const auto& file : PlainFilesOf(folder)) {
    if (!earlier.count(LowerCase(file.name))) AddEntry(archive.get(), archivePath, deflater, folder, file, failure);
  }
  deflater.Start();
  if (zip_close(archive.get()) != 0) {
    throw WriteFailure(archivePath, failure.message.empty() ? ZipErrorText(archive.get()) : failure.message);
  }
  archive.release();
  platform::TEntryFacts facts;
  if (!platform::ReadEntryFacts(archivePath, true, facts)) WriteEmptyArchive(archivePath);
}

}  // namespace sorvane
