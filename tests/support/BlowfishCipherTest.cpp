// The block cipher against a model worked out by hand: the block function's F terms cancel, so
// each block is XORed with a mask made of the even and of the odd subkeys.
#include "support/BlowfishCipher.h"

#include <gtest/gtest.h>

#include <string>

#include "support/CipherError.h"

namespace sorvane {
namespace {

// The two 32-bit masks that the model says a block's left and right words are XORed with.
struct TMask {
  std::uint32_t even = 0;
  std::uint32_t odd = 0;
};

// XORs the even-indexed subkeys into one mask and the odd-indexed into the other; the loop reads
// p[i + 1], so the subkey count must be even.
TMask MaskOf(const std::array<std::uint32_t, kPiSubkeyCount>& p) {
  TMask mask;
  for (std::size_t i = 0; i < p.size(); i += 2) {
    mask.even ^= p[i];
    mask.odd ^= p[i + 1];
  }
  return mask;
}

// The key schedule with every encipherment written as the XOR with the current mask.
TMask MaskAfterKeySchedule(const TBlowfishKey& key) {
  std::array<std::uint32_t, kPiSubkeyCount> p;
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Cycles through the key four bytes at a time, so the key length must be a multiple of 4. With
    // 16 bytes, i = 4 gives k = 0 again.
    const std::size_t k = (4 * i) % key.size();
    // Forms a big-endian word from four key bytes and XORs it into the initial subkey.
    p[i] = kPiWords[i] ^ (std::uint32_t{key[k]} << 24 | std::uint32_t{key[k + 1]} << 16 |
                          std::uint32_t{key[k + 2]} << 8 | std::uint32_t{key[k + 3]});
  }
  // The schedule enciphers a block that starts at zero.
  std::uint32_t l = 0, r = 0;
  // Each step enciphers (l, r), modelled as an XOR with the mask of the current subkeys, and
  // stores the result in the next two subkeys, so later steps see the subkeys already replaced.
  for (std::size_t i = 0; i < p.size(); i += 2) {
    // Recomputed on each step, because the step before changed two subkeys.
    const TMask mask = MaskOf(p);
    l ^= mask.even;
    r ^= mask.odd;
    p[i] = l;
    p[i + 1] = r;
  }
  return MaskOf(p);
}

// The even word and then the odd word, each low byte first; this is the byte layout the framing
// tests expect for a block.
std::string MaskBytes(const TMask& mask) {
  std::string bytes;
  for (std::uint32_t word : {mask.even, mask.odd}) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(word >> (8 * i));
  }
  return bytes;
}

// b must be at least as long as a.
std::string Xor(std::string a, const std::string& b) {
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
  return a;
}

const TBlowfishKey kKey = {0x0D, 0x20, 0x06, 0x0E, 0xC5, 0x89, 0x45, 0x72,
                           0xDA, 0x11, 0xE3, 0x4C, 0xE3, 0xA5, 0xE8, 0x62};

class BlowfishCipherTest : public ::testing::Test {
 protected:
  // Keyed in the constructor, so each test starts from the same key schedule that the mask was
  // computed from.
  BlowfishCipherTest() { cipher.SetKey(kKey); }

  TBlowfishCipher cipher;
  // Eight bytes, the XOR that enciphering applies to any one block.
  const std::string mask = MaskBytes(MaskAfterKeySchedule(kKey));
};

TEST(BlowfishCipher, UnkeyedBlockFunctionXorsTheEvenAndOddInitialSubkeys) {
  // Never keyed, so its subkeys are the initial words taken straight from kPiWords.
  TBlowfishCipher unkeyed;
  std::array<std::uint32_t, kPiSubkeyCount> p;
  std::copy_n(kPiWords.begin(), p.size(), p.begin());
  const TMask mask = MaskOf(p);
  std::uint32_t l = 0x01234567, r = 0x89ABCDEF;
  unkeyed.EncipherBlock(l, r);
  EXPECT_EQ(l, 0x01234567 ^ mask.even);
  EXPECT_EQ(r, 0x89ABCDEF ^ mask.odd);
  // XOR with the same mask undoes itself, so deciphering restores the input.
  unkeyed.DecipherBlock(l, r);
  EXPECT_EQ(l, 0x01234567u);
  EXPECT_EQ(r, 0x89ABCDEFu);
}

TEST_F(BlowfishCipherTest, BothDirectionsOfTheKeyedBlockFunctionXorTheMask) {
  const TMask expected = MaskAfterKeySchedule(kKey);
  for (std::uint32_t seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    // Seeds include all zeros and all ones; r is derived from the seed so that the two halves
    // differ.
    std::uint32_t l = seed, r = ~seed * 2654435761u;
    const std::uint32_t l0 = l, r0 = r;
    cipher.EncipherBlock(l, r);
    EXPECT_EQ(l, l0 ^ expected.even);
    EXPECT_EQ(r, r0 ^ expected.odd);
    l = l0, r = r0;
    // In this model deciphering applies the same XOR as enciphering, so both give l0 ^ even and r0
    // ^ odd.
    cipher.DecipherBlock(l, r);
    EXPECT_EQ(l, l0 ^ expected.even);
    EXPECT_EQ(r, r0 ^ expected.odd);
  }
}

TEST_F(BlowfishCipherTest, IndependentFramingIsTheFramedTextXorTheMask) {
  cipher.SetCipherMode(TCipherMode::cmECB);
  const std::string plain = "0123456789";  // one full block, then "89" with length 2
  const std::string framed = std::string("01234567") + std::string("89\0\0\0\0\0\x02", 8);
  // The ticks passed are not in the expected output: in ECB mode no lead block is written, and
  // each block is XORed with the mask on its own.
  EXPECT_EQ(cipher.EncipherText(plain, {123, 456}), Xor(framed, mask + mask));
}

TEST_F(BlowfishCipherTest, ChainedFramingLeadsWithTheTicksAndChainsEveryBlock) {
  cipher.SetCipherMode(TCipherMode::cmCBC);
  const std::string ticks("\x78\x56\x34\x12\x01\x00\x00\x00", 8);  // 0x12345678, 1
  const std::string plain = "password1";
  // The lead block is the ticks enciphered; each following block is XORed with the previous cipher
  // block before it is enciphered.
  const std::string leading = Xor(ticks, mask);
  const std::string first = Xor(Xor("password", leading), mask);
  // The tail "1" is zero-padded and marks its length of 1 in byte 7.
  const std::string last = Xor(Xor(std::string("1\0\0\0\0\0\0\x01", 8), first), mask);
  EXPECT_EQ(cipher.EncipherText(plain, {0x12345678, 1}), leading + first + last);
}

TEST_F(BlowfishCipherTest, FinalBlockCarriesTheTailLengthInByteSeven) {
  cipher.SetCipherMode(TCipherMode::cmECB);
  struct TCase {
    std::string plain;
    std::size_t cipherSize;
    std::string finalBlock;
  };
  // A final block is always added, holding the tail length 0 to 7 in byte 7. So 8 bytes give a
  // full block plus an all-zero one, and the empty text gives a single all-zero block.
  const TCase cases[] = {
      {"", 8, std::string(8, '\0')},
      {"1234567", 8, std::string("1234567\x07", 8)},
      {"12345678", 16, std::string(8, '\0')},
      {"123456789", 16, std::string("9\0\0\0\0\0\0\x01", 8)},
      {"1234567890123456", 24, std::string(8, '\0')},
  };
  for (const auto& c : cases) {
    const std::string cipherText = cipher.EncipherText(c.plain, {});
    ASSERT_EQ(cipherText.size(), c.cipherSize) << c.plain;
    EXPECT_EQ(Xor(cipherText.substr(cipherText.size() - 8), mask), c.finalBlock) << c.plain;
    EXPECT_EQ(cipher.DecipherText(cipherText), c.plain);
  }
}

// Bytes after the last full block (2 or 7 here) are dropped before deciphering in both modes.
TEST_F(BlowfishCipherTest, BytesAfterTheLastWholeBlockAreIgnored) {
  for (TCipherMode mode : {TCipherMode::cmECB, TCipherMode::cmCBC}) {
    cipher.SetCipherMode(mode);
    const std::string cipherText = cipher.EncipherText("hunter2!x", {7, 8});
    EXPECT_EQ(cipher.DecipherText(cipherText + "ab"), "hunter2!x");
    EXPECT_EQ(cipher.DecipherText(cipherText + "1234567"), "hunter2!x");
  }
}

TEST_F(BlowfishCipherTest, ShortOrDamagedCipherTextsRaiseInvalidFileFormat) {
  // Deciphering gives "12345678", whose byte 7 is '8', outside the tail lengths 0 to 7.
  const std::string badLength = Xor(std::string("12345678", 8), mask);  // byte 7 is "8"
  struct TCase {
    TCipherMode mode;
    std::string cipherText;
  };
  // The ECB texts hold no full block; the CBC texts hold only the lead block, once 7 extra bytes
  // are dropped. The last case deciphers to badLength's block XORed with a zero lead.
  const TCase cases[] = {
      {TCipherMode::cmECB, ""},
      {TCipherMode::cmECB, "1234567"},
      {TCipherMode::cmCBC, "12345678"},
      {TCipherMode::cmCBC, "123456789012345"},
      {TCipherMode::cmECB, badLength},
      {TCipherMode::cmCBC, std::string(8, '\0') + badLength},
  };
  for (const auto& c : cases) {
    cipher.SetCipherMode(c.mode);
    try {
      cipher.DecipherText(c.cipherText);
      ADD_FAILURE() << "no failure for a text of " << c.cipherText.size() << " bytes";
    } catch (const ECipherError& e) {
      EXPECT_EQ(e.Kind(), "ECipherError");
      EXPECT_EQ(e.Message(), "Invalid file format");
    }
  }
}

}  // namespace
}  // namespace sorvane
