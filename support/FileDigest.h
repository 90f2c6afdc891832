// The SHA-256 digest of a file's bytes, by which a backup's files are checked before a restore.
#pragma once

#include <optional>
#include <string>

namespace sorvane {

// The digest of the file at `path` as 64 lowercase hexadecimal digits; nothing when the file
// cannot be read. A link is not followed.
std::optional<std::string> Sha256OfFile(const std::string& path);

}  // namespace sorvane
