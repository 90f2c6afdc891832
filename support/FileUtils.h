// Stateless file and folder operations on native paths, as the window and the engine use them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "support/Failure.h"
#include "support/FileHandle.h"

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
  explicit EOSError(const std::string& message) : Failure("EOSError", message) {}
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

// Creates a new folder open to its owner alone, named `prefix` followed by six characters that
// make it unique, so that no other account can have made it first nor reach into it; its path.
// Raises EOSError naming the place when it cannot.
std::string CreatePrivateFolder(const std::string& prefix);

// Creates the folder `path` open to its owner alone; it must not exist yet, not even as a link.
// Raises EOSError naming the folder when it exists or cannot be made.
void CreateNewPrivateFolder(const std::string& path);

// Creates a new file named `prefix` followed by six characters that make it unique, open to its
// owner alone, and opens it for writing (never through a link another account put there); its
// path goes to `path`. Nothing, with errno set, when it cannot.
TFileHandle CreateUniqueFile(const std::string& prefix, std::string& path);

// Gives an open file the permission bits `mode` (as chmod takes them); true when it has them.
bool SetFileMode(std::FILE* file, unsigned mode);

// A local account, as the system numbers it.
using TAccountId = std::uint32_t;
TAccountId OwnAccount();

// What a check of a backup needs to know of one entry, a link not followed.
struct TFileFacts {
  bool isPlainFile = false;
  std::uint64_t size = 0;
  TAccountId owner = 0;
};
// Nothing when there is no entry of that name.
std::optional<TFileFacts> FileFactsOf(const std::string& path);

// The account of a database server on this machine that listens on `port`, where one does.
std::optional<TAccountId> LocalServerAccount(unsigned port);

// Opens a private folder the program made to one other account (a database server's, which
// writes and reads backup files there itself) and to nobody else; true when it is so.
bool ShareFolderWithAccount(const std::string& path, TAccountId account);

// Deletes the folder with everything in it; true when it is gone. Goes on past entries that
// cannot be deleted and keeps the folder when anything stayed. Symbolic links are removed,
// never followed, also when another account swaps one in while the deletion runs; no mode is
// changed, so a read-only folder's entries stay unless the account may delete them anyway.
bool DeleteFolder(const std::string& path);
// The whole content of the file at path; raises Failure when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);
// The same, or nothing when the file cannot be opened or read.
std::optional<std::string> ReadFileText(const std::string& path);
// Removes the file (or link) at path; true when it is gone. Raises nothing: what cannot be
// removed stays.
bool RemoveFile(const std::string& path);

// True when a file name matches a mask of "*" and "?", without regard to case, as the system's
// own search matches it ("*.*" matches a name without a dot too).
bool MatchesMask(const std::string& mask, const std::string& name);

// Appends to `names` the bare names of the files of one folder that match the mask in
// `pattern` (folder, separator, mask), without regard to case; folders and links are never
// listed and sub-folders never entered. Always true.
bool ListMatchingFiles(const std::string& pattern, std::vector<std::string>& names);

}  // namespace sorvane
