// Stateless file and folder operations on native paths.
#include "support/FileUtils.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "support/PlatformFiles.h"

namespace sorvane {

namespace {

// The length of the folder part of a path, its last separator included; 0 when there is none.
std::size_t FolderPartLength(const std::string& path) {
  // The scan runs from the end. With '/' as a separator, "a/b/c.txt" gives 4, which splits it into
  // the folder "a/b/" and the mask "c.txt". A plain "c.txt" gives 0.
  for (auto i = path.size(); i > 0; --i) {
    if (platform::IsFolderSeparator(path[i - 1])) return i;
  }
  return 0;
}

// The folder to enumerate for the folder part of a path; the empty part is the current folder.
std::string EnumerableFolder(const std::string& folderPart) { return folderPart.empty() ? "." : folderPart; }

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Every entry name of a folder in the order the file system gives them, "." and ".." left out.
std::vector<std::string> FolderEntryNames(const std::string& folder, std::error_code& error) {
  std::vector<std::string> names;
  // This overload of the iterator does not throw. A folder that cannot be listed sets `error` and
  // returns the names gathered so far.
  std::filesystem::directory_iterator it(platform::NativePath(folder), error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    names.push_back(platform::NameOfPath(it->path().filename()));
  }
  return names;
}

// The facts of the first entry whose last part matches that of `name`, links followed; the
// error says why nothing matched.
std::error_code FindFirstMatch(const std::string& name, platform::TEntryFacts& facts) {
  const auto split = FolderPartLength(name);
  const std::string folder = name.substr(0, split);
  const std::string mask = name.substr(split);
  // A name without * or ? is first looked up directly, so an existing entry is found without
  // listing its folder. If that lookup fails, the folder is still searched with the name as a
  // mask.
  if (!HasWildcards(mask) && platform::ReadEntryFacts(name, true, facts)) return {};
  std::error_code error;
  for (const auto& entryName : FolderEntryNames(EnumerableFolder(folder), error)) {
    // The first entry in the file system's order that both matches and has readable facts wins.
    if (platform::MatchesMask(mask, entryName) && platform::ReadEntryFacts(folder + entryName, true, facts)) {
      return {};
    }
  }
  // A listing error is reported first. Otherwise the result is no_such_file_or_directory.
  return error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
}

bool MakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directory(platform::NativePath(path), error);
  // Success also requires that a folder really exists at the path afterwards.
  return !error && FolderExists(path);
}

}  // namespace

EOSError::EOSError(const std::error_code& error) : Failure("EOSError", error.message()) {}

std::string RemoveTrailingSeparator(const std::string& path) {
  // Only one trailing separator is removed, so "a//" becomes "a/".
  if (!path.empty() && path.back() == kPathSeparator) return path.substr(0, path.size() - 1);
  return path;
}

std::string SystemTempFolder() {
  std::error_code error;
  const std::string folder = platform::NameOfPath(std::filesystem::temp_directory_path(error));
  if (error) return {};
  // The name is cut at its first NUL character, and then one trailing separator is removed. A
  // failed lookup gives the empty text.
  return RemoveTrailingSeparator(folder.substr(0, folder.find('\0')));
}

bool FolderExists(const std::string& path) {
  platform::TEntryFacts facts;
  return platform::ReadEntryFacts(path, true, facts) && facts.isFolder;
}

bool PathExists(const std::string& name) {
  platform::TEntryFacts facts;
  // Wildcards are allowed, so "*.txt" is true when any entry matches.
  return !FindFirstMatch(name, facts);
}

std::int64_t FileSizeOf(const std::string& name) {
  platform::TEntryFacts facts;
  // The result is the size of the first match. With no match, EOSError carries
  // no_such_file_or_directory.
  if (const auto error = FindFirstMatch(name, facts)) throw EOSError(error);
  return static_cast<std::int64_t>(facts.size);
}

bool CreateFolderPath(const std::string& path) {
  if (path.empty()) throw EFileUtilsError("Unable to create directory");
  const std::string folder = RemoveTrailingSeparator(path);
  // The recursion stops at a root or at a folder that already exists.
  if (platform::IsRootPath(folder) || FolderExists(folder)) return true;
  const std::string parent = folder.substr(0, FolderPartLength(folder));
  // A path that still ends in a separator names no folder that could be created.
  if (parent == folder) return false;
  // Parents are created first. For "a/b/c" on an empty tree, "a" is made, then "a/b", then
  // "a/b/c". The parent passed down ("a/b/") keeps its separator, and the next call removes it.
  return CreateFolderPath(parent) && MakeFolder(folder);
}

std::string CreatePrivateFolder(const std::string& prefix) {
  std::string folder = platform::MakeUniqueFolder(prefix);
  if (folder.empty()) {
    throw EOSError("Unable to create a folder beginning with " + prefix + ": " + std::generic_category().message(errno));
  }
  return folder;
}

void CreateNewPrivateFolder(const std::string& path) {
  if (!platform::MakeNewFolder(path)) {
    // errno is saved at once, before building the message can change it. EEXIST gets a message of
    // its own.
    const int error = errno;
    throw EOSError(error == EEXIST ? "The folder " + path + " exists already"
                                   : "Unable to create directory " + path + ": " + std::generic_category().message(error));
  }
}

TFileHandle CreateUniqueFile(const std::string& prefix, std::string& path) {
  return TFileHandle(platform::OpenUniqueFile(prefix, path));
}

bool SetFileMode(std::FILE* file, unsigned mode) { return platform::SetOpenFileMode(file, mode); }

TAccountId OwnAccount() { return platform::OwnAccount(); }

std::optional<TFileFacts> FileFactsOf(const std::string& path) {
  platform::TEntryFacts facts;
  // Links are not followed here, so the facts describe the entry named by the path itself.
  if (!platform::ReadEntryFacts(path, false, facts)) return std::nullopt;
  return TFileFacts{facts.isFile, facts.size, facts.owner};
}

std::optional<TAccountId> LocalServerAccount(unsigned port) { return platform::AccountListeningOn(port); }

bool ShareFolderWithAccount(const std::string& path, TAccountId account) {
  return platform::OpenFolderToAccount(path, account);
}

bool DeleteFolder(const std::string& path) { return platform::DeleteFolderTree(RemoveTrailingSeparator(path)); }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  if (!in) throw Failure("EFOpenError", "Cannot open file \"" + path + "\"");
  std::ostringstream text;
  // The whole file is copied through its stream buffer. Only bad(), a real read error, counts as a
  // failure.
  text << in.rdbuf();
  if (in.bad()) throw Failure("EReadError", "Cannot read file \"" + path + "\"");
  return text.str();
}

std::optional<std::string> ReadFileText(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

bool RemoveFile(const std::string& path) {
  std::error_code failure;
  // The result is false both when nothing was there and when the removal failed. The error itself
  // is dropped.
  return std::filesystem::remove(platform::NativePath(path), failure);
}

bool MatchesMask(const std::string& mask, const std::string& name) { return platform::MatchesMask(mask, name); }

bool ListMatchingFiles(const std::string& pattern, std::vector<std::string>& names) {
  // A file is listed only if at least one of these four attributes is set.
  constexpr std::uint8_t kListed =
      platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem | platform::kAttrArchive;
  const auto split = FolderPartLength(pattern);
  const std::string folder = pattern.substr(0, split);
  const std::string mask = pattern.substr(split);
  std::error_code error;
  // Unlike FindFirstMatch, there is no direct lookup first. Names are appended to `names` without
  // clearing it, a listing error just ends the list, and the result is true in every case.
  for (const auto& entryName : FolderEntryNames(EnumerableFolder(folder), error)) {
    platform::TEntryFacts facts;
    if (platform::MatchesMask(mask, entryName) && platform::ReadEntryFacts(folder + entryName, false, facts) &&
        facts.isFile && (facts.attributes & kListed) != 0) {
      names.push_back(entryName);
    }
  }
  return true;
}

}  // namespace sorvane
