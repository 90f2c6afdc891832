// The password cipher's key derivation: a 256-byte digest of the pass phrase.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace sorvane {

inline constexpr std::size_t kKeyDigestSize = 256;
inline constexpr std::size_t kMixKeySize = 16;
inline constexpr std::size_t kMixBlockSize = 16;

using TKeyDigest = std::array<std::uint8_t, kKeyDigestSize>;
using TMixKey = std::array<std::uint8_t, kMixKeySize>;

// The mixing step shared by the digest and MixCipher; modifies all four words.
void QuadMix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d);

// Enciphers each 16-byte block of `blocks` in place with the 128-bit block cipher that
// finishes the digest (eight rounds). The size of `blocks` must be a multiple of 16.
void MixCipher(const TMixKey& key, std::span<std::uint8_t> blocks);

// Digest of a pass phrase; the cipher key is its first 16 bytes.
TKeyDigest KeyDigest(std::string_view passPhrase);

}  // namespace sorvane
