// Stateless file and folder operations on native paths, as the window and the engine use them.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "support/Failure.h"

namespace sorvane {

// The separator of native paths; the engine and the window build paths with it.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Raised by CreateFolderPath when it cannot even name a folder to create.
class EFileUtilsError : public Failure {
 public:
  explicit EFileUtilsError(const std::string& message) : Failure("EFileUtilsError", message) {}
};

// A failure of an operating-system call; its message is the system's own text for the error.
class EOSError : public Failure {
 public:
  explicit EOSError(const std::error_code& error);
};

// The text without its last character when that is a path separator; otherwise unchanged.
std::string RemoveTrailingSeparator(const std::string& path);

// The folder for temporary files without a trailing separator; empty when there is none.
std::string SystemTempFolder();

bool FolderExists(const std::string& path);

// True when anything matches `name`, whose last part may hold the wildcards "*" and "?".
bool PathExists(const std::string& name);

// The size of the first entry that matches `name`; raises EOSError when nothing does.
std::int64_t FileSizeOf(const std::string& name);

// Creates the folder and every missing parent, outermost first; true when it exists afterwards.
// Raises EFileUtilsError "Unable to create directory" when the path runs out of parents (the
// empty text, or a relative name whose outermost folder does not exist).
bool CreateFolderPath(const std::string& path);

// Makes a folder that the program created writable for a database server on this machine, which
// writes backup files into it under its own account; true when it is so.
bool ShareFolderWithServer(const std::string& path);

// Deletes the folder with everything in it; true when it is gone. Goes on past entries that
// cannot be deleted and keeps the folder when anything stayed. Symbolic links are removed,
// never followed, also when another account swaps one in while the deletion runs; no mode is
// changed, so a read-only folder's entries stay unless the account may delete them anyway.
bool DeleteFolder(const std::string& path);

// Appends to `names` the bare names of the files of one folder that match the mask in
// `pattern` (folder, separator, mask), without regard to case; folders and links are never
// listed and sub-folders never entered. Always true.
bool ListMatchingFiles(const std::string& pattern, std::vector<std::string>& names);

}  // namespace sorvane
