// File-system facts on POSIX systems: attributes mapped from names and permission bits.
#include "support/PlatformFiles.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <zip.h>

namespace sorvane::platform {

namespace {

bool IsHiddenName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
  return nameStart < path.size() && path[nameStart] == '.';
}

// A file system without DOS attributes: a name beginning with "." is hidden, a file without
// write permission for its owner is read-only, and every regular file carries the archive
// bit (as file systems that keep that bit set it on every new file). Nothing is a system file.
std::uint8_t AttributesFromMode(const std::string& path, mode_t mode) {
  std::uint8_t attributes = 0;
  if ((mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
  if (IsHiddenName(path)) attributes |= kAttrHidden;
  if (S_ISDIR(mode)) attributes |= kAttrDirectory;
  if (S_ISREG(mode)) attributes |= kAttrArchive;
  return attributes;
}

// fnmatch treats "[" and "\" specially; the system's masks know only "*" and "?".
std::string EscapeForFnmatch(const std::string& mask) {
  std::string escaped;
  for (const char c : mask) {
    if (c == '[' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

bool FnmatchNoCase(const std::string& mask, const std::string& name) {
  return fnmatch(EscapeForFnmatch(mask).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

}  // namespace

bool ReadEntryFacts(const std::string& path, bool followLinks, TEntryFacts& facts) {
  struct stat st {};
  if ((followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return false;
  facts.isFolder = S_ISDIR(st.st_mode);
  facts.isFile = S_ISREG(st.st_mode);
  facts.isLink = S_ISLNK(st.st_mode);
  facts.attributes = AttributesFromMode(path, st.st_mode);
  facts.size = static_cast<std::uint64_t>(st.st_size);
  facts.lastWrite = st.st_mtime;
  facts.unixMode = st.st_mode;
  return true;
}

bool IsFolderSeparator(char c) { return c == '/'; }

bool IsRootPath(const std::string& trimmedPath) { return trimmedPath.empty(); }

bool MatchesMask(const std::string& mask, const std::string& name) {
  if (FnmatchNoCase(mask, name)) return true;
  // A mask ending in ".*" also matches the names that have no extension at all.
  const bool endsWithAnyExtension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
  return endsWithAnyExtension && name.find('.') == std::string::npos &&
         FnmatchNoCase(mask.substr(0, mask.size() - 2), name);
}

bool SeekFile(std::FILE* file, std::uint64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool ClearReadOnly(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return true;  // a link has no permissions of its own; never touch its target
  const mode_t needed = S_ISDIR(st.st_mode) ? S_IRWXU : S_IWUSR;
  if ((st.st_mode & needed) == needed) return true;
  return chmod(path.c_str(), (st.st_mode | needed) & 07777) == 0;
}

bool OpenFolderToAllAccounts(const std::string& path) {
  return chmod(path.c_str(), S_ISVTX | S_IRWXU | S_IRWXG | S_IRWXO) == 0;
}

std::uint8_t ZipHostSystem() { return ZIP_OPSYS_UNIX; }

std::uint32_t ExternalAttributes(const TEntryFacts& facts) {
  return (facts.unixMode << 16) | facts.attributes;
}

bool ApplyExternalAttributes(const std::string& path, std::uint8_t hostSystem, std::uint32_t external) {
  const mode_t unixMode = hostSystem == ZIP_OPSYS_UNIX ? (external >> 16) & 0777 : 0;
  if (unixMode != 0) return chmod(path.c_str(), unixMode) == 0;
  if ((external & kAttrReadOnly) == 0) return true;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && chmod(path.c_str(), st.st_mode & 07555) == 0;
}

bool IsLinkEntry(std::uint8_t hostSystem, std::uint32_t external) {
  return hostSystem == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(external >> 16));
}

}  // namespace sorvane::platform
