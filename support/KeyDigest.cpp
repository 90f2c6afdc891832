// The password cipher's key derivation: QuadMix, MixCipher and the pass-phrase digest.
#include "support/KeyDigest.h"

#include <cassert>
#include <utility>
#include <vector>

#include "support/ByteWords.h"
#include "support/PiWords.h"

namespace sorvane {

namespace {

// Eight rounds, one per subkey pair: MixEncipherBlock reads subkeys[0] to subkeys[7], which are
// the four pairs from each of the first two salts.
constexpr int kMixRounds = 8;
constexpr std::uint32_t kMixSalts[] = {0x55555555u, 0xAAAAAAAAu, 0x33333333u, 0xCCCCCCCCu};
constexpr std::uint32_t kMixKeyStart = 0x55555555u;
constexpr std::size_t kMixInputBytes = 8;  // only M0 and M1 take input

struct TSubkey {
  std::uint32_t k0;
  std::uint32_t k1;
};

// Reads the 16-byte key as four little-endian words. For each salt in turn, it interleaves those
// words with the salt, runs eight passes of shift-xor-add mixing, and appends the eight words as
// four pairs. Four salts give 16 pairs in salt order.
std::vector<TSubkey> MixSubkeys(const TMixKey& key) {
  const std::uint32_t k[4] = {LoadLittleEndian32(&key[0]), LoadLittleEndian32(&key[4]),
                              LoadLittleEndian32(&key[8]), LoadLittleEndian32(&key[12])};
  std::vector<TSubkey> subkeys;
  for (std::uint32_t s : kMixSalts) {
    std::uint32_t a = k[0], b = s, c = k[1], d = s, e = k[2], f = s, g = k[3], h = s;
    for (int i = 0; i < 8; ++i) {
      a ^= b << 11; d += a; b += c;
      b ^= c >> 2;  e += b; c += d;
      c ^= d << 8;  f += c; d += e;
      d ^= e >> 16; g += d; e += f;
      e ^= f << 10; h += e; f += g;
      f ^= g >> 4;  a += f; g += h;
      g ^= h << 8;  b += g; h += a;
      h ^= a >> 9;  c += h; a += b;
    }
    subkeys.insert(subkeys.end(), {{a, b}, {c, d}, {e, f}, {g, h}});
  }
  return subkeys;
}

// A Feistel-style network. Each round mixes the left half (x0, x1) with round r's subkey pair
// through QuadMix twice, swapping the pairs in between. The result is xored into the right half,
// and the halves then trade places. The block is stored with its halves swapped.
void MixEncipherBlock(const std::vector<TSubkey>& subkeys, std::uint8_t* block) {
  std::uint32_t x0 = LoadLittleEndian32(block), x1 = LoadLittleEndian32(block + 4);
  std::uint32_t y0 = LoadLittleEndian32(block + 8), y1 = LoadLittleEndian32(block + 12);
  for (int r = 0; r < kMixRounds; ++r) {
    std::uint32_t a = x0, b = subkeys[r].k0, c = x1, d = subkeys[r].k1;
    QuadMix(a, b, c, d);
    std::swap(a, c);
    std::swap(b, d);
    QuadMix(a, b, c, d);
    // Each round's function folds the four mixed words into two, one for each word of the right
    // half.
    const std::uint32_t t0 = y0 ^ a ^ b, t1 = y1 ^ c ^ d;
    y0 = x0;
    y1 = x1;
    x0 = t0;
    x1 = t1;
  }
  StoreLittleEndian32(y0, block);
  StoreLittleEndian32(y1, block + 4);
  StoreLittleEndian32(x0, block + 8);
  StoreLittleEndian32(x1, block + 12);
}

// The digest's running state: the digest bytes, and the mixing key that absorbs the input eight
// bytes at a time.
class TDigestState {
 public:
  // The digest starts as the first 64 words of kPiWords, stored big-endian into its 256 bytes.
  TDigestState() {
    for (std::size_t i = 0; i < kKeyDigestSize / 4; ++i) StoreBigEndian32(kPiWords[i], &digest_[4 * i]);
  }

  // Each byte is xored into the digest at a cycling position, so the 257th byte lands on byte 0
  // again. It is also xored into the mixing key at byte mixPos_ of its little-endian words, which
  // only ever reaches words 0 and 1. After every eighth byte the key is mixed.
  void Feed(std::uint8_t b) {
    digest_[digestPos_] ^= b;
    digestPos_ = (digestPos_ + 1) % kKeyDigestSize;
    mixKey_[mixPos_ / 4] ^= static_cast<std::uint32_t>(b) << (8 * (mixPos_ % 4));
    if (++mixPos_ == kMixInputBytes) {
      Mix();
      mixPos_ = 0;
    }
  }

  TKeyDigest Finish() {
    // At least one closing byte, so the last input is always mixed.
    const std::uint8_t closing[kMixInputBytes] = {1, 0, 0, 0, 0, 0, 0, 0};
    // Pads to the next multiple of eight. With mixPos_ 3, the five bytes 1,0,0,0,0 are fed; with
    // mixPos_ 0, all eight are fed. An empty phrase therefore still mixes once, and the closing
    // bytes reach the digest too.
    const std::size_t closingCount = kMixInputBytes - mixPos_;
    for (std::size_t i = 0; i < closingCount; ++i) Feed(closing[i]);
    TMixKey key;
    for (std::size_t i = 0; i < 4; ++i) StoreLittleEndian32(mixKey_[i], &key[4 * i]);
    // Enciphers the 256-byte digest in place as 16 blocks under the final mixing key.
    MixCipher(key, digest_);
    return digest_;
  }

 private:
  // Loads the words in reverse order and stores them forward, so the word order flips on top of
  // the four QuadMix passes.
  void Mix() {
    std::uint32_t a = mixKey_[3], b = mixKey_[2], c = mixKey_[1], d = mixKey_[0];
    for (int i = 0; i < 4; ++i) QuadMix(a, b, c, d);
    mixKey_ = {a, b, c, d};
  }

  TKeyDigest digest_{};
  std::size_t digestPos_ = 0;
  std::array<std::uint32_t, 4> mixKey_ = {kMixKeyStart, kMixKeyStart, kMixKeyStart, kMixKeyStart};
  std::size_t mixPos_ = 0;
};

}  // namespace

void QuadMix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d) {
  a += d; d += a; a ^= a >> 7;
  b += a; a += b; b ^= b << 13;
  c += b; b += c; c ^= c >> 17;
  d += c; c += d; d ^= d << 9;
  a += d; d += a; a ^= a >> 3;
  b += a; a += b; b ^= b << 7;
  c += b; b += c; c ^= d >> 15;  // d, not c: stored texts depend on it
  d += c; c += d; d ^= d << 11;
}

void MixCipher(const TMixKey& key, std::span<std::uint8_t> blocks) {
  assert(blocks.size() % kMixBlockSize == 0);
  // Subkeys are derived once per call. Each 16-byte block is then enciphered on its own with the
  // same subkeys.
  const std::vector<TSubkey> subkeys = MixSubkeys(key);
  for (std::size_t i = 0; i < blocks.size(); i += kMixBlockSize) MixEncipherBlock(subkeys, &blocks[i]);
}

TKeyDigest KeyDigest(std::string_view passPhrase) {
  TDigestState state;
  // Characters are fed as unsigned bytes, so those above 127 go in as their byte value, not
  // sign-extended.
  for (char c : passPhrase) state.Feed(static_cast<std::uint8_t>(c));
  return state.Finish();
}

}  // namespace sorvane
