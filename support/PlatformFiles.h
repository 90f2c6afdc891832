// The few file-system facts and calls that differ between platforms, behind functions of our own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

struct zip_error;
struct zip_source;

namespace sorvane::platform {

// The path through which the file system's calls take a name that the program keeps as UTF-8
// text, and a path's name as such text again.
std::filesystem::path NativePath(const std::string& name);
std::string NameOfPath(const std::filesystem::path& path);

// A libzip source of the named file, to open an archive from; nothing, with `error` set, when
// libzip refuses it.
zip_source* ZipFileSource(const std::string& path, zip_error* error);

// Attribute bits in the DOS layout that the zip format and the file utilities speak in.
enum : std::uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

// What one directory entry is; `attributes` maps the platform's own notions onto the DOS bits.
struct TEntryFacts {
  bool isFolder = false;
  bool isFile = false;  // a regular file
  bool isLink = false;  // a symbolic link (never set when the link was followed)
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;
  std::time_t lastWrite = 0;
  std::uint32_t unixMode = 0;  // type and permission bits, as zip entries made on Unix carry them
  std::uint32_t owner = 0;     // the owning account
};

// Reads the facts of `path`; a symbolic link itself is described unless `followLinks`.
// Gives false (with errno set) when the entry cannot be read.
bool ReadEntryFacts(const std::string& path, bool followLinks, TEntryFacts& facts);

// Deletes a folder and everything in it; true when it is gone. Never follows a link (a link to
// a folder is not deleted, a link inside is removed itself, also one swapped in while the
// deletion runs) and never changes a mode; goes on past entries that cannot be deleted.
bool DeleteFolderTree(const std::string& path);

// True for a separator between folder names, including a drive's colon where a platform has drives.
bool IsFolderSeparator(char c);

// True when a path with its one trailing separator removed names the root, where creating stops.
bool IsRootPath(const std::string& trimmedPath);

// Matches a file name against a mask of "*" and "?" without regard to case, as the system's
// own search does ("*.*" matches a name without a dot too).
bool MatchesMask(const std::string& mask, const std::string& name);

// Opens a file as fopen does, "x" (create, refusing a name that exists) included on every platform.
std::FILE* OpenFileWithMode(const std::string& path, const char* mode);

// Moves an open file's position to a 64-bit offset; true on success.
bool SeekFile(std::FILE* file, std::uint64_t offset);

// A local account, as the system numbers it.
using TAccountId = std::uint32_t;

// The account this program runs as.
TAccountId OwnAccount();

// Creates a new folder whose name is `prefix` followed by six characters chosen to make it
// unique, open to its owner alone (mode 0700); its path, or the empty text with errno set.
std::string MakeUniqueFolder(const std::string& prefix);

// Creates a new, empty file whose name is `prefix` followed by six characters chosen to make it
// unique, open to its owner alone, and leaves it open for writing; nothing with errno set.
std::FILE* OpenUniqueFile(const std::string& prefix, std::string& path);

// The same, closed again; its path, or the empty text with errno set.
inline std::string MakeUniqueFile(const std::string& prefix) {
  std::string path;
  std::FILE* file = OpenUniqueFile(prefix, path);
  if (file == nullptr) return {};
  std::fclose(file);
  return path;
}

// Gives an open file the permission bits `mode` (as chmod takes them); true when it has them.
bool SetOpenFileMode(std::FILE* file, unsigned mode);

// Creates the folder `path`, which must not exist yet, open to its owner alone; false with errno set.
bool MakeNewFolder(const std::string& path);

// Lets one other account (a database server's) create and read files in a folder of ours, and
// read and write what is created there, without opening the folder to anyone else: an ACL entry
// for that account on the folder and, as default, for what is created in it (which is readable
// for all, as a server demands of the files it reads, behind the closed folder). True when it is so.
bool OpenFolderToAccount(const std::string& path, TAccountId account);

// The account of the process listening on a TCP port of this machine, where one does.
std::optional<TAccountId> AccountListeningOn(unsigned port);

// The "version made by" host of the zip entries written here, and how attributes travel in
// an entry's external attributes.
std::uint8_t ZipHostSystem();
std::uint32_t ExternalAttributes(const TEntryFacts& facts);

// The bytes an unprivileged writer may still put into the folder's file system; nothing when
// the system cannot tell.
std::optional<std::uint64_t> FreeSpace(const std::string& folder);

// Takes write permission away from an extracted file whose entry was read-only; every other
// permission stays as the user's own file-creation mask gave it.
bool ApplyExternalAttributes(const std::string& path, std::uint8_t hostSystem, std::uint32_t external);

// True when an entry's external attributes describe a symbolic link.
bool IsLinkEntry(std::uint8_t hostSystem, std::uint32_t external);

}  // namespace sorvane::platform
