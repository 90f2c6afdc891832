// The stored password text: round trips, lengths, fixed texts that settings files already hold,
// and damaged texts.
#include "support/EncryptionLib.h"

#include <gtest/gtest.h>

#include <set>

#include "support/Base64Text.h"
#include "support/KeyDigest.h"

namespace sorvane {
namespace {

// Writes two lowercase digits per byte, high half first, so 0xb7 becomes "b7" and 16 key bytes
// give the 32-digit texts the cases hold.
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

std::string PlainOfLength(std::size_t n) {
  std::string plain;
  // Every third character from the first has 128 added, so the plain text holds bytes above 127; n
  // = 4 gives 0xe1, 'b', 'c', 0xe4, and the letters repeat after 26.
  for (std::size_t i = 0; i < n; ++i) plain += static_cast<char>('a' + i % 26 + (i % 3 == 0 ? 128 : 0));
  return plain;
}

TEST(EncryptionLib, KeyDigestOfKnownPassPhrases) {
  struct TCase {
    const char* passPhrase;
    const char* keyHex;
  };
  // Fixed digests for three pass phrases, the empty one included; they pin the key bytes
  // themselves, apart from any stored text.
  const TCase cases[] = {
      {"", "0bd132aa831c56ac1f92e61084a342d2"},
      {"12345678", "b71bccfc7a8c64aae7e3b7c6716ad7d6"},  // a full mixing step before the closing bytes
      {kSettingsPassPhrase, "0d9a3bfc9d646df7850edef0f769a4cd"},
  };
  // Only the first 16 bytes of each digest are written out and compared.
  for (const auto& c : cases) EXPECT_EQ(Hex(KeyDigest(c.passPhrase).data(), 16), c.keyHex) << c.passPhrase;
}

// Stored texts as the settings file holds them; the format cannot change.
TEST(EncryptionLib, GivenTicksGiveTheKnownStoredTexts) {
  struct TCase {
    std::string plain;
    bool ecb;
    TTickReadings ticks;
    const char* stored;
  };
  // Fixed ticks make the whole chained text repeatable; the chained empty text is 24 characters
  // (two 8-byte blocks) and the independent one 12 (one block).
  const TCase cases[] = {
      {"secret", false, {1000, 1001}, "m3eKPZ3yojnzDzTofKuLXa=="},
      {"", false, {0, 0}, "c3iVZFYsbksAAAAAAAAAAA=="},
      {"correct horse battery", false, {4294967295u, 7}, "jIdqm1EsbkuckI2NYmN0IIeHappRb3gKgIuajH5DFkQ="},
      {"", true, {0, 0}, "c3iVZFYsbks="},
      {"1234567", true, {0, 0}, "QkqmUGMaWUw="},
      {"password", true, {99, 99}, "AxvgGbIMIR4ihYEdIgyeNx=="},
  };
  for (const auto& c : cases) {
    // Each case is checked both ways; the ticks only feed the encryption, while decryption needs
    // just the stored text and the mode.
    EXPECT_EQ(EncryptText(c.plain, kSettingsPassPhrase, c.ecb, c.ticks), c.stored) << c.plain;
    EXPECT_EQ(DecryptText(c.stored, kSettingsPassPhrase, c.ecb), c.plain) << c.stored;
  }
}

TEST(EncryptionLib, RoundTripsInBothModesWithTheStoredLengths) {
  struct TCase {
    std::size_t plainLength;
    std::size_t chainedLength;
    std::size_t independentLength;
  };
  // The counts step every 8 plain bytes: plain 9 gives 24 cipher bytes chained (a leading block
  // and two blocks) and 16 independent, which Base64 writes as 32 and 24 characters; 32 bytes need
  // 11 groups of four, hence 44.
  const TCase cases[] = {{0, 24, 12},  {1, 24, 12},  {7, 24, 12},  {8, 32, 24},  {9, 32, 24},
                         {15, 32, 24}, {16, 44, 32}, {23, 44, 32}, {24, 56, 44}, {31, 56, 44}};
  for (const auto& c : cases) {
    const std::string plain = PlainOfLength(c.plainLength);
    // No ticks are given here, so the chained text is not fixed; only its length and round trip
    // are compared.
    const std::string chained = EncryptText(plain, kSettingsPassPhrase, false);
    const std::string independent = EncryptText(plain, kSettingsPassPhrase, true);
    EXPECT_EQ(chained.size(), c.chainedLength) << c.plainLength;
    EXPECT_EQ(independent.size(), c.independentLength) << c.plainLength;
    EXPECT_EQ(DecryptText(chained, kSettingsPassPhrase, false), plain) << c.plainLength;
    EXPECT_EQ(DecryptText(independent, kSettingsPassPhrase, true), plain) << c.plainLength;
  }
}

TEST(EncryptionLib, TheLeadingBlockMakesEachChainedTextDifferent) {
  const std::string first = EncryptText("swordfish", kSettingsPassPhrase, false, {1, 2});
  // Only the second tick reading differs, yet the stored text changes.
  const std::string second = EncryptText("swordfish", kSettingsPassPhrase, false, {1, 3});
  EXPECT_NE(first, second);
  EXPECT_EQ(DecryptText(first, kSettingsPassPhrase, false), "swordfish");
  EXPECT_EQ(DecryptText(second, kSettingsPassPhrase, false), "swordfish");
  // Independent blocks have no leading block: the ticks change nothing.
  EXPECT_EQ(EncryptText("swordfish", kSettingsPassPhrase, true, {1, 2}),
            EncryptText("swordfish", kSettingsPassPhrase, true, {5, 6}));
}

TEST(EncryptionLib, ObjectAndFreeFunctionsAgree) {
  HEncryption encryption;
  encryption.SetPassPhrase(kSettingsPassPhrase);
  // SetPassPhrase comes first; the object then gives the same text as the free function given the
  // same ticks.
  const std::string stored = encryption.Encrypt("hunter2", false, {10, 20});
  EXPECT_EQ(stored, EncryptText("hunter2", kSettingsPassPhrase, false, {10, 20}));
  EXPECT_EQ(encryption.Decrypt(stored, false), "hunter2");
  EXPECT_EQ(encryption.Decrypt(encryption.Encrypt("hunter2", true), true), "hunter2");
}

TEST(EncryptionLib, DamagedStoredTextsGiveTheEmptyText) {
  const std::string stored = EncryptText("secret", kSettingsPassPhrase, false, {1000, 1001});
  // 24 characters are 16 bytes: a leading block and one block for the six bytes of "secret".
  ASSERT_EQ(stored.size(), 24u);
  std::string exclaimed = stored;
  // '!' lies outside the Base64 alphabet.
  exclaimed[5] = '!';
  std::string lengthSeven = DecodeBase64(stored);
  // 0x06 ^ 0x09 is 0x0f; flipping the last cipher byte by it turns a 6, the length of "secret",
  // into 9.
  lengthSeven.back() = static_cast<char>(lengthSeven.back() ^ 0x06 ^ 0x09);  // byte 7 becomes 9
  const std::string damaged[] = {
      "",
      exclaimed,
      stored.substr(0, 23),                    // not a multiple of four
      stored.substr(0, 20),                    // 15 cipher bytes: no final block
      "c3iVZFYsbks=",                          // one block: only a leading block
      "-" + stored.substr(1),                  // between "+" and "z" but not Base64
      "=" + stored.substr(1),                  // fill in the first place
      EncodeBase64(lengthSeven),               // a tail length above 7
  };
  // Every kind of damage must yield the empty text, not an exception or partial bytes.
  for (const auto& text : damaged) EXPECT_EQ(DecryptText(text, kSettingsPassPhrase, false), "") << text;
}

TEST(EncryptionLib, ExtraBytesAfterTheFinalBlockAreIgnored) {
  const std::string stored = EncryptText("secret", kSettingsPassPhrase, false, {1000, 1001});
  // 16 cipher bytes plus 3 make 19, which Base64 writes as 28 characters; decryption reads only up
  // to the final block.
  const std::string longer = EncodeBase64(DecodeBase64(stored) + "xyz");
  EXPECT_EQ(longer.size(), 28u);
  EXPECT_EQ(DecryptText(longer, kSettingsPassPhrase, false), "secret");
}

TEST(EncryptionLib, AnotherPassPhraseReadsOtherBytesWithoutFailing) {
  const std::string stored = EncryptText("sixteen bytes!!!", kSettingsPassPhrase, false, {1, 1});
  // A wrong pass phrase still decrypts to some text; only inequality is checked, not emptiness.
  const std::string other = DecryptText(stored, "Meadow, sunflowers", false);
  EXPECT_NE(other, "sixteen bytes!!!");
  // Independent mode also round trips under a pass phrase other than kSettingsPassPhrase.
  EXPECT_EQ(DecryptText(EncryptText("secret", "other", true), "other", true), "secret");
}

}  // namespace
}  // namespace sorvane
