// The single-file backup: a working folder's plain files packed into one zip archive, and back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/Failure.h"

namespace sorvane {

// Raised when an archive cannot be opened, read or written; the message names the file.
class EArchiveError : public Failure {
 public:
  explicit EArchiveError(const std::string& message) : Failure("EArchiveError", message) {}
};

// Packs every plain file lying directly in `folder` (not hidden, not a folder, not a link)
// into a new archive under its bare name. The archive is written under a private name of its
// own beside `archive` and takes the place of whatever had that name (never merged into it)
// only once it is complete; a failure leaves the old file as it was. Open to its owner alone.
void PackBackupFolder(const std::string& archive, const std::string& folder);
// The same, asking stopAsked now and then while the archive is written: once it answers true the
// writing ends, nothing of the new archive stays, and EArchiveError is raised.
void PackBackupFolder(const std::string& archive, const std::string& folder, const std::function<bool()>& stopAsked);

// Extracts every entry of `archive` into `folder` under its bare name, replacing files of
// that name. An entry that cannot be extracted is skipped and leaves nothing behind; gives the
// names of those entries (damaged, or not writable here), none when every file came out.
// Entries that are no files (folders, links) are left out and not named.
std::vector<std::string> UnpackBackupArchive(const std::string& archive, const std::string& folder);
// The same, asking stopAsked now and then while the entries are written: once it answers true the
// extraction ends, the entry at work leaves nothing behind, and EArchiveError is raised. The
// entries already written stay in the folder for the caller to remove with it.
std::vector<std::string> UnpackBackupArchive(const std::string& archive, const std::string& folder,
                                             const std::function<bool()>& stopAsked);

}  // namespace sorvane
