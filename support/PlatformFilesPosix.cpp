// File-system facts on POSIX systems: attributes mapped from names and permission bits.
#include "support/PlatformFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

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

// An open folder, closed when it goes.
class TFolderHandle {
 public:
  explicit TFolderHandle(int fd) : fd_(fd) {}
  ~TFolderHandle() {
    if (fd_ >= 0) close(fd_);
  }
  TFolderHandle(const TFolderHandle&) = delete;
  TFolderHandle& operator=(const TFolderHandle&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Opens the folder `name` inside the open folder `parent`; fails on anything else, a link included.
int OpenFolderAt(int parent, const std::string& name) {
  return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool DeleteEntriesAt(int folder);

// Removes one entry of an open folder by its name there. Another account may swap the entry for a
// link at any moment: a link is only ever unlinked itself, and a folder is entered only through
// a handle that refused to open a link.
bool DeleteEntryAt(int folder, const std::string& name) {
  struct stat st {};
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) {
    if (unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return true;
    if (errno != EISDIR) return false;
  }
  const TFolderHandle sub(OpenFolderAt(folder, name));
  if (sub.fd() < 0) {
    // No longer a folder: whatever took its place is removed as itself.
    return (errno == ELOOP || errno == ENOTDIR) && unlinkat(folder, name.c_str(), 0) == 0;
  }
  return DeleteEntriesAt(sub.fd()) && unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

// Deletes every entry of an open folder, listed once before anything is deleted; goes on past
// entries that stay. True when all are gone.
bool DeleteEntriesAt(int folder) {
  const int listing = dup(folder);
  if (listing < 0) return false;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return false;
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  bool everythingDeleted = errno == 0;
  closedir(dir);
  for (const auto& name : names) everythingDeleted = DeleteEntryAt(folder, name) && everythingDeleted;
  return everythingDeleted;
}

}  // namespace

bool DeleteFolderTree(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string parentPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const TFolderHandle parent(open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (parent.fd() < 0) return false;
  bool emptied = false;
  {
    const TFolderHandle folder(OpenFolderAt(parent.fd(), name));
    if (folder.fd() < 0) return false;
    emptied = DeleteEntriesAt(folder.fd());
  }
  return emptied && unlinkat(parent.fd(), name.c_str(), AT_REMOVEDIR) == 0;
}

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
  facts.owner = st.st_uid;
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

// Linux names files with bytes, which the program's UTF-8 texts already are.
std::filesystem::path NativePath(const std::string& name) { return name; }
std::string NameOfPath(const std::filesystem::path& path) { return path.native(); }

zip_source* ZipFileSource(const std::string& path, zip_error* error) {
  return zip_source_file_create(path.c_str(), 0, -1, error);
}

std::FILE* OpenFileWithMode(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

bool SeekFile(std::FILE* file, std::uint64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

TAccountId OwnAccount() { return geteuid(); }

std::string MakeUniqueFolder(const std::string& prefix) {
  std::string path = prefix + "XXXXXX";
  return mkdtemp(path.data()) != nullptr ? path : std::string();
}

std::FILE* OpenUniqueFile(const std::string& prefix, std::string& path) {
  path = prefix + "XXXXXX";
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    unlink(path.c_str());
    errno = error;
  }
  return file;
}

bool SetOpenFileMode(std::FILE* file, unsigned mode) { return fchmod(fileno(file), static_cast<mode_t>(mode)) == 0; }

bool MakeNewFolder(const std::string& path) {
  // mkdir leaves out what the umask forbids; what it allows beyond the owner is taken back.
  if (mkdir(path.c_str(), S_IRWXU) != 0) return false;
  const TFolderHandle folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return folder.fd() >= 0 && fchmod(folder.fd(), S_IRWXU) == 0;
}

bool OpenFolderToAccount(const std::string& path, TAccountId account) {
  const std::string server = "u:" + std::to_string(account) + ":rwx,";
  const std::string owner = "u:" + std::to_string(OwnAccount()) + ":rwx,";
  // What the server creates stays readable for this program, which packs it. A server reads
  // only files that are readable for all (LOAD DATA INFILE, LOAD_FILE), so what is created in the
  // folder is, and the folder itself keeps everyone else out.
  const std::string access = "u::rwx,g::---,o::---," + server + "m::rwx";
  const std::string inherited = "u::rwx,g::---,o::r-x," + server + owner + "m::rwx";
  const TFolderHandle folder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.fd() < 0) return false;
  const auto set = [&](const std::string& text, acl_type_t type) {
    acl_t acl = acl_from_text(text.c_str());
    if (acl == nullptr) return false;
    // A folder's default ACL can only be set by name; the handle makes sure it is the same folder.
    const std::string byHandle = "/proc/self/fd/" + std::to_string(folder.fd());
    const bool done = type == ACL_TYPE_ACCESS ? acl_set_fd(folder.fd(), acl) == 0
                                              : acl_set_file(byHandle.c_str(), type, acl) == 0;
    acl_free(acl);
    return done;
  };
  return set(access, ACL_TYPE_ACCESS) && set(inherited, ACL_TYPE_DEFAULT);
}

std::optional<TAccountId> AccountListeningOn(unsigned port) {
  constexpr unsigned kListening = 0x0A;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream lines(table);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits;
      TAccountId account = 0;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> account)) continue;
      const auto colon = local.rfind(':');
      if (colon == std::string::npos) continue;
      if (std::stoul(state, nullptr, 16) == kListening && std::stoul(local.substr(colon + 1), nullptr, 16) == port)
        return account;
    }
  }
  return std::nullopt;
}

std::optional<std::uint64_t> FreeSpace(const std::string& folder) {
  struct statvfs fs {};
  if (statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::uint8_t ZipHostSystem() { return ZIP_OPSYS_UNIX; }

std::uint32_t ExternalAttributes(const TEntryFacts& facts) {
  return (facts.unixMode << 16) | facts.attributes;
}

bool ApplyExternalAttributes(const std::string& path, std::uint8_t hostSystem, std::uint32_t external) {
  const mode_t unixMode = hostSystem == ZIP_OPSYS_UNIX ? (external >> 16) & 0777 : 0;
  const bool readOnly = unixMode != 0 ? (unixMode & S_IWUSR) == 0 : (external & kAttrReadOnly) != 0;
  if (!readOnly) return true;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && chmod(path.c_str(), st.st_mode & 07555) == 0;
}

bool IsLinkEntry(std::uint8_t hostSystem, std::uint32_t external) {
  return hostSystem == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(external >> 16));
}

}  // namespace sorvane::platform
