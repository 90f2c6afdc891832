// The computed pi table against Blowfish's published initial values.
#include "support/PiWords.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace sorvane {
namespace {

TEST(PiWords, SubkeysAreBlowfishsPublishedInitialValues) {
  // The first kPiSubkeyCount words of the table are the subkeys, compared one by one and labelled
  // P[i].
  const std::array<std::uint32_t, kPiSubkeyCount> published = {
      0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344, 0xA4093822, 0x299F31D0,
      0x082EFA98, 0xEC4E6C89, 0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C,
      0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917, 0x9216D5D9, 0x8979FB1B};
  for (std::size_t i = 0; i < published.size(); ++i) EXPECT_EQ(kPiWords[i], published[i]) << "P[" << i << "]";
}

TEST(PiWords, SBoxesStartAndEndWithThePublishedValues) {
  // The S-boxes follow the subkeys, each kPiSBoxWords long, so box b starts at kPiSubkeyCount + b
  // * kPiSBoxWords.
  const std::size_t s0 = kPiSubkeyCount;
  const std::array<std::uint32_t, 8> s0Start = {0xD1310BA6, 0x98DFB5AC, 0x2FFD72DB, 0xD01ADFB7,
                                                0xB8E1AFED, 0x6A267E96, 0xBA7C9045, 0xF12C7F99};
  for (std::size_t i = 0; i < s0Start.size(); ++i) EXPECT_EQ(kPiWords[s0 + i], s0Start[i]) << "S0[" << i << "]";
  EXPECT_EQ(kPiWords[s0 + 1 * kPiSBoxWords], 0x4B7A70E9u);  // S1[0]
  EXPECT_EQ(kPiWords[s0 + 2 * kPiSBoxWords], 0xE93D5A68u);  // S2[0]
  EXPECT_EQ(kPiWords[s0 + 3 * kPiSBoxWords], 0x3A39CE37u);  // S3[0]
  // The table's last word must be the last word of the fourth box, which pins kPiWordCount to the
  // subkeys plus four boxes.
  EXPECT_EQ(kPiWords[kPiWordCount - 1], 0x3AC372E6u);       // S3[255]
}

// Published Blowfish with an all-zero key enciphers the zero block to 4EF99745 6198DD78; its key
// schedule runs every subkey and S-box word, so this checks the whole table at once.
TEST(PiWords, PublishedBlowfishZeroVectorComesOutOfTheTable) {
  std::array<std::uint32_t, kPiSubkeyCount> p;
  std::array<std::array<std::uint32_t, kPiSBoxWords>, 4> s;
  // The words are copied because the key schedule below overwrites both P and S.
  std::copy_n(kPiWords.begin(), p.size(), p.begin());
  for (std::size_t b = 0; b < 4; ++b) std::copy_n(kPiWords.begin() + kPiSubkeyCount + b * kPiSBoxWords, kPiSBoxWords, s[b].begin());
  // The round function uses the four bytes of x, high to low, as indexes into the four boxes,
  // combining them by add, xor and add modulo 2^32.
  auto f = [&](std::uint32_t x) {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 255]) ^ s[2][(x >> 8) & 255]) + s[3][x & 255];
  };
  auto encipher = [&](std::uint32_t& l, std::uint32_t& r) {
    // Sixteen rounds are run. The swap after the last round is undone, then P[16] and P[17] are
    // folded into the halves.
    for (std::size_t i = 0; i < 16; ++i) {
      l ^= p[i];
      r ^= f(l);
      std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p[16];
    l ^= p[17];
  };
  std::uint32_t l = 0, r = 0;
  // Key schedule: the running block is enciphered again and again, and each output pair replaces
  // the next two words, first of P and then of every box in order.
  for (std::size_t i = 0; i < p.size(); i += 2) {
    encipher(l, r);
    p[i] = l;
    p[i + 1] = r;
  }
  for (auto& box : s) {
    for (std::size_t j = 0; j < box.size(); j += 2) {
      encipher(l, r);
      box[j] = l;
      box[j + 1] = r;
    }
  }
  // The zero block is enciphered under the finished schedule, and its halves are compared with the
  // published result.
  l = r = 0;
  encipher(l, r);
  EXPECT_EQ(l, 0x4EF99745u);
  EXPECT_EQ(r, 0x6198DD78u);
}

}  // namespace
}  // namespace sorvane
