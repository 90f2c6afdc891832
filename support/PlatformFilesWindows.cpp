// File-system facts on Windows: DOS attributes as the file system keeps them, folders of drives,
// names in UTF-16. Every call here is a wide ("W") one: the narrow ("A") calls and the C library's
// narrow ones read a name in the ANSI code page, which cannot hold most names the program keeps
// as UTF-8 (a table named "表" among them).
#include "support/PlatformFiles.h"
#include "support/WideText.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <random>
#include <vector>

namespace sorvane::platform {

namespace {

constexpr DWORD kDosAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// The zip format's Unix file types, which Windows' headers do not define.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixLink = 0120000;
constexpr std::uint32_t kUnixOwnerWrite = 0200;

// errno as the callers read it, from the system's last error.
void SetErrnoFromLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_DIR_NOT_EMPTY: errno = ENOTEMPTY; break;
    default: errno = EIO; break;
  }
}

std::time_t TimeFromFileTime(const FILETIME& time) {
  // A FILETIME counts 100-nanosecond steps since 1601-01-01.
  constexpr std::uint64_t kStepsTo1970 = 116444736000000000ULL;
  const std::uint64_t steps = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return steps < kStepsTo1970 ? 0 : static_cast<std::time_t>((steps - kStepsTo1970) / 10000000ULL);
}

// Six characters that make a new name unique; the creating call refuses a name that exists.
std::string UniqueEnding() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string ending;
  for (int i = 0; i < 6; ++i) ending += kLetters[pick(random)];
  return ending;
}

constexpr int kUniqueNameTries = 100;

bool MatchesNoCase(const char* mask, const char* name) {
  for (; *mask != '\0'; ++mask, ++name) {
    if (*mask == '*') {
      for (const char* rest = name;; ++rest) {
        if (MatchesNoCase(mask + 1, rest)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (*name == '\0') return false;
    if (*mask != '?' && std::tolower(static_cast<unsigned char>(*mask)) != std::tolower(static_cast<unsigned char>(*name)))
      return false;
  }
  return *name == '\0';
}

bool DeleteEntries(const std::string& folder);

// Removes one entry. A link (a reparse point: symbolic link or junction) is removed itself and
// never entered. A read-only file cannot be deleted on Windows, whatever the folder allows, until
// its read-only attribute is cleared; POSIX asks only the folder, so the attribute goes first here.
bool DeleteEntry(const std::string& path) {
  const std::wstring name = WideText(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
  const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (isFolder && !isLink && !DeleteEntries(path)) return false;
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return isFolder ? RemoveDirectoryW(name.c_str()) != 0 : DeleteFileW(name.c_str()) != 0;
}

// Deletes every entry of a folder, listed once before anything is deleted; goes on past entries
// that stay. True when all are gone.
bool DeleteEntries(const std::string& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(WideText(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  std::vector<std::string> names;
  do {
    const std::string name = Utf8Text(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  bool everythingDeleted = true;
  for (const auto& name : names) everythingDeleted = DeleteEntry(folder + "\\" + name) && everythingDeleted;
  return everythingDeleted;
}

}  // namespace

bool DeleteFolderTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
  const bool emptied = DeleteEntries(path);
  return emptied && DeleteEntry(path);
}

bool ReadEntryFacts(const std::string& path, bool followLinks, TEntryFacts& facts) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WideText(path).c_str(), GetFileExInfoStandard, &data)) {
    SetErrnoFromLastError();
    return false;
  }
  // A link's own attributes describe the link; following it means opening what it names.
  if (followLinks && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    const HANDLE target =
        CreateFileW(WideText(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) {
      SetErrnoFromLastError();
      return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool read = GetFileInformationByHandle(target, &info) != 0;
    CloseHandle(target);
    if (!read) {
      SetErrnoFromLastError();
      return false;
    }
    data.dwFileAttributes = info.dwFileAttributes;
    data.nFileSizeHigh = info.nFileSizeHigh;
    data.nFileSizeLow = info.nFileSizeLow;
    data.ftLastWriteTime = info.ftLastWriteTime;
  }
  const DWORD attributes = data.dwFileAttributes;
  facts.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  facts.isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !facts.isLink;
  facts.isFile = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && !facts.isLink;
  facts.attributes = static_cast<std::uint8_t>((attributes & kDosAttributes) | (facts.isFolder ? kAttrDirectory : 0));
  facts.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  facts.lastWrite = TimeFromFileTime(data.ftLastWriteTime);
  // Windows keeps no Unix mode and names owners by security identifiers, not numbers.
  facts.unixMode = 0;
  facts.owner = OwnAccount();
  return true;
}

std::filesystem::path NativePath(const std::string& name) { return WideText(name); }
std::string NameOfPath(const std::filesystem::path& path) { return Utf8Text(path.native()); }

zip_source* ZipFileSource(const std::string& path, zip_error* error) {
  return zip_source_win32w_create(WideText(path).c_str(), 0, -1, error);
}

bool IsFolderSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The root of a drive ("C:") or of a shared folder ("\\COMPUTER\share"), where creating stops.
bool IsRootPath(const std::string& trimmedPath) {
  if (trimmedPath.empty()) return true;
  if (trimmedPath.size() == 2 && trimmedPath[1] == ':') return true;
  if (trimmedPath.rfind("\\\\", 0) == 0) {
    const auto share = trimmedPath.find('\\', 2);
    return share == std::string::npos || trimmedPath.find('\\', share + 1) == std::string::npos;
  }
  return false;
}

bool MatchesMask(const std::string& mask, const std::string& name) {
  if (MatchesNoCase(mask.c_str(), name.c_str())) return true;
  // A mask ending in ".*" also matches the names that have no extension at all.
  const bool endsWithAnyExtension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
  return endsWithAnyExtension && name.find('.') == std::string::npos &&
         MatchesNoCase(mask.substr(0, mask.size() - 2).c_str(), name.c_str());
}

bool SeekFile(std::FILE* file, std::uint64_t offset) {
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

// Windows names accounts by security identifiers; the program's checks of who owns a file compare
// accounts as POSIX numbers them, so every file counts as the program's own here, and a folder's
// privacy comes from the access list it inherits (a user's temporary folder is the user's alone).
TAccountId OwnAccount() { return 0; }

std::string MakeUniqueFolder(const std::string& prefix) {
  for (int i = 0; i < kUniqueNameTries; ++i) {
    const std::string path = prefix + UniqueEnding();
    if (CreateDirectoryW(WideText(path).c_str(), nullptr)) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  SetErrnoFromLastError();
  return {};
}

std::FILE* OpenUniqueFile(const std::string& prefix, std::string& path) {
  for (int i = 0; i < kUniqueNameTries; ++i) {
    path = prefix + UniqueEnding();
    const HANDLE handle = CreateFileW(WideText(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      break;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (file == nullptr) {
      const int error = errno;
      if (fd < 0) CloseHandle(handle);
      else _close(fd);
      DeleteFileW(WideText(path).c_str());
      errno = error;
    }
    return file;
  }
  SetErrnoFromLastError();
  return nullptr;
}

std::FILE* OpenFileWithMode(const std::string& path, const char* mode) {
  // The C library here knows no "x" (create, refusing a name that exists); CREATE_NEW does it.
  const std::string text = mode;
  if (text.find('x') == std::string::npos) return _wfopen(WideText(path).c_str(), WideText(mode).c_str());
  const HANDLE handle = CreateFileW(WideText(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    SetErrnoFromLastError();
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
}

// Windows has no permission bits: only the owner's write permission has a counterpart, the
// read-only attribute, and the access list the folder passes on keeps others out.
bool SetOpenFileMode(std::FILE* file, unsigned mode) {
  if ((mode & kUnixOwnerWrite) != 0) return true;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) return false;
  info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != 0;
}

bool MakeNewFolder(const std::string& path) {
  if (CreateDirectoryW(WideText(path).c_str(), nullptr)) return true;
  SetErrnoFromLastError();
  return false;
}

// A server on Windows runs as a service account that already reaches the folders it is given;
// the program does not learn that account (below), so nothing is opened to it.
bool OpenFolderToAccount(const std::string&, TAccountId) { return true; }

// Windows tells which process listens on a port, not which account as a number: nothing is known.
std::optional<TAccountId> AccountListeningOn(unsigned) { return std::nullopt; }

std::optional<std::uint64_t> FreeSpace(const std::string& folder) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(WideText(folder).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::uint8_t ZipHostSystem() { return ZIP_OPSYS_DOS; }

std::uint32_t ExternalAttributes(const TEntryFacts& facts) { return facts.attributes; }

// Every entry carries the DOS attributes in its lowest byte (entries made on Unix too); a Unix
// entry's read-only state comes from its owner's write permission.
bool ApplyExternalAttributes(const std::string& path, std::uint8_t hostSystem, std::uint32_t external) {
  DWORD attributes = external & kDosAttributes;
  const std::uint32_t unixMode = hostSystem == ZIP_OPSYS_UNIX ? external >> 16 : 0;
  if (unixMode != 0) {
    attributes &= ~FILE_ATTRIBUTE_READONLY;
    if ((unixMode & kUnixOwnerWrite) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  }
  return SetFileAttributesW(WideText(path).c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL) != 0;
}

bool IsLinkEntry(std::uint8_t hostSystem, std::uint32_t external) {
  return hostSystem == ZIP_OPSYS_UNIX && ((external >> 16) & kUnixTypeMask) == kUnixLink;
}

}  // namespace sorvane::platform
