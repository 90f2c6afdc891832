// What a backup holds, written beside its files: every file with its size and SHA-256 digest, so
// that a restore trusts only what the backup itself wrote, not whatever lies in the folder.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/FileUtils.h"

namespace sorvane {

// The manifest's file name: no table's file can have it.
inline constexpr char kManifestName[] = "manifest.sha256";

struct TManifestEntry {
  std::string name;
  std::uint64_t size = 0;
  std::string sha256;
  bool operator==(const TManifestEntry&) const = default;
};

// Why a manifest cannot be read; the message names the file and the line.
class EManifestProblem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The entries of the named files of a folder, as they are now. Raises EManifestProblem naming a
// file that cannot be read.
std::vector<TManifestEntry> DescribeFiles(const std::string& folder, const std::vector<std::string>& names);

// The manifest's text: a line of its own for each file (digest, size, name), after a header line.
std::string ManifestText(const std::vector<TManifestEntry>& entries);

// The entries of a manifest's text; `path` names it in the refusal of a damaged one.
std::vector<TManifestEntry> ReadManifest(std::string_view text, const std::string& path);

// Why the folder's files are not those the manifest lists: one missing, not a plain file, owned by
// an account not among `owners` (any, when it is empty), or of another size or digest; nothing
// when every file is as listed.
std::optional<std::string> ManifestMismatch(const std::string& folder, const std::vector<TManifestEntry>& entries,
                                            const std::vector<TAccountId>& owners);

}  // namespace sorvane
