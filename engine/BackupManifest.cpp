// The manifest of a backup: written after its files, checked before a restore sends anything.
#include "engine/BackupManifest.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "support/FileDigest.h"

namespace sorvane {

namespace {

constexpr char kHeader[] = "# Sorvane backup manifest: SHA-256, size in bytes, file name";

// Joins a folder and a name with exactly one separator, whether or not the folder already ends in
// one.
std::string InFolder(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == kPathSeparator ? folder + name : folder + kPathSeparator + name;
}

// Exactly 64 lowercase hexadecimal characters, a SHA-256 digest written in hex; capitals or any
// other length are refused.
bool IsDigest(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// A bare file name: the manifest lists the files of its own folder only.
bool IsBareName(std::string_view name) {
  // Empty names, "." and ".." are refused, and so is any name with a forward or back slash, so
  // that InFolder cannot reach outside the manifest's folder.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

// Each file's facts and digest are read in the order given. One that is missing, is not a plain
// file or cannot be digested stops the whole list with EManifestProblem, so a partial list is
// never returned.
std::vector<TManifestEntry> DescribeFiles(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<TManifestEntry> entries;
  for (const auto& name : names) {
    const std::string path = InFolder(folder, name);
    const auto facts = FileFactsOf(path);
    const auto digest = Sha256OfFile(path);
    if (!facts || !facts->isPlainFile || !digest) throw EManifestProblem("The file " + path + " cannot be read");
    entries.push_back({name, facts->size, *digest});
  }
  return entries;
}

std::string ManifestText(const std::vector<TManifestEntry>& entries) {
  std::string text = std::string(kHeader) + "\n";
  // Two blanks separate the fields. The name comes last so that ReadManifest can allow blanks
  // inside it.
  for (const auto& e : entries) text += e.sha256 + "  " + std::to_string(e.size) + "  " + e.name + "\n";
  return text;
}

std::vector<TManifestEntry> ReadManifest(std::string_view text, const std::string& path) {
  std::vector<TManifestEntry> entries;
  std::istringstream lines{std::string(text)};
  std::string line;
  int number = 0;
  // number counts lines from 1. It is used both for the header test and for the line named when a
  // manifest is refused.
  while (std::getline(lines, line)) {
    ++number;
    if (number == 1 && line == kHeader) continue;
    const auto damaged = [&] {
      return EManifestProblem("The manifest " + path + " is damaged at line " + std::to_string(number));
    };
    // A first line that is not the header refuses the whole text, so a text without the header is
    // never read as entries.
    if (number == 1) throw damaged();
    // digest, two blanks, size, two blanks, name (which may hold blanks itself)
    const auto sizeStart = line.find("  ");
    // Only the first two double blanks are looked for. In "<digest>  120  my  file.sql" the size
    // is "120" and the name is "my  file.sql", double blank and all. With fewer than two double
    // blanks the line is damaged.
    const auto nameStart = sizeStart == std::string::npos ? sizeStart : line.find("  ", sizeStart + 2);
    if (nameStart == std::string::npos) throw damaged();
    TManifestEntry e{line.substr(nameStart + 2), 0, line.substr(0, sizeStart)};
    const std::string size = line.substr(sizeStart + 2, nameStart - sizeStart - 2);
    // from_chars must use up the whole size field. "12x", an empty field, or a number too large
    // for 64 bits is refused along with a bad digest or name.
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), e.size);
    if (!IsDigest(e.sha256) || error != std::errc() || end != size.data() + size.size() || !IsBareName(e.name))
      throw damaged();
    // A name listed twice refuses the manifest, so no file can carry two sizes or two digests.
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& earlier) { return earlier.name == e.name; }))
      throw damaged();
    entries.push_back(std::move(e));
  }
  // A text with no line at all, not even the header, is refused. A header alone gives an empty
  // list.
  if (number == 0) throw EManifestProblem("The manifest " + path + " is empty");
  return entries;
}

std::optional<std::string> ManifestMismatch(const std::string& folder, const std::vector<TManifestEntry>& entries,
                                            const std::vector<TAccountId>& owners) {
  // Files are checked in manifest order and the first difference is returned. The cheap checks
  // (presence, kind, owner, size) come before the digest, which reads the whole file.
  for (const auto& e : entries) {
    const std::string path = InFolder(folder, e.name);
    const auto facts = FileFactsOf(path);
    if (!facts) return "The file " + path + " that the backup's manifest lists is missing";
    if (!facts->isPlainFile) return "The file " + path + " is not a plain file, as the backup wrote it";
    if (!owners.empty() && std::find(owners.begin(), owners.end(), facts->owner) == owners.end())
      return "The file " + path + " belongs to another account (" + std::to_string(facts->owner) + ")";
    if (facts->size != e.size) {
      return "The file " + path + " holds " + std::to_string(facts->size) + " bytes where the backup wrote " +
             std::to_string(e.size);
    }
    // A file whose digest cannot be computed does not equal the stored text either, so it is
    // reported as differing.
    if (Sha256OfFile(path) != e.sha256) return "The file " + path + " differs from what the backup wrote";
  }
  return std::nullopt;
}

}  // namespace sorvane
