// The hexadecimal digits of pi after the point, 32 bits a word: Blowfish's initial subkeys and
// S-boxes, and the starting state of the pass-phrase digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace sorvane {

inline constexpr std::size_t kPiSubkeyCount = 18;
inline constexpr std::size_t kPiSBoxWords = 256;
inline constexpr std::size_t kPiWordCount = kPiSubkeyCount + 4 * kPiSBoxWords;

// Computed by the build (PiWordsGenerator), so the table cannot drift from pi.
extern const std::array<std::uint32_t, kPiWordCount> kPiWords;

}  // namespace sorvane
