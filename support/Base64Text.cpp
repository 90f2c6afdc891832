// The Base64 text of stored passwords.
#include "support/Base64Text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "support/CipherError.h"

namespace sorvane {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Marks a byte outside the alphabet in the sextet table; Sextet turns it into ECipherError.
constexpr int kNotInAlphabet = -1;

// Built at compile time, each byte maps to its place in kAlphabet ('A' to 0, 'a' to 26, '/' to
// 63), and every other byte, "=" included, stays kNotInAlphabet.
constexpr std::array<int, 256> MakeSextetTable() {
  std::array<int, 256> table{};
  table.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  return table;
}

constexpr std::array<int, 256> kSextets = MakeSextetTable();

std::uint32_t Sextet(char c) {
  const int value = kSextets[static_cast<unsigned char>(c)];
  if (value == kNotInAlphabet) throw ECipherError("Invalid Base64 Character");
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string text;
  // There are four characters for each started group of three bytes, so 5 bytes reserve (5 + 2) /
  // 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // The missing bytes of a short last group count as zero, so the group is always 24 bits.
      group = (group << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    // A lone last byte 77 gives group 0x4D0000, which is written "TQ==".
    text += count > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += count > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

std::string DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) throw ECipherError("Invalid Base64 Length");
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const std::string_view quad = text.substr(i, 4);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // "=" counts as zero only in the third and fourth places; in the first two, Sextet raises.
      const bool fill = k >= 2 && quad[k] == '=';
      group = (group << 6) | (fill ? 0u : Sextet(quad[k]));
    }
    const std::size_t count = quad[2] == '=' ? 1 : quad[3] == '=' ? 2 : 3;
    // Bytes come from the top of the 24-bit group, with shifts 16, 8 and 0.
    for (std::size_t k = 0; k < count; ++k) bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
  }
  return bytes;
}

}  // namespace sorvane
