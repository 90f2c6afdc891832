// The SHA-256 digest of a file's bytes, by which a backup's files are checked before a restore.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace sorvane {

// The digest of the file at `path` as 64 lowercase hexadecimal digits; nothing when the file
// cannot be read. A link is not followed.
std::optional<std::string> Sha256OfFile(const std::string& path);

// Bytes as lowercase hexadecimal digits, two a byte, as digests are written.
inline std::string HexDigits(const unsigned char* bytes, std::size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace sorvane
