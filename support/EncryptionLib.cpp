// The password cipher of the settings file.
#include "support/EncryptionLib.h"

#include <algorithm>

#include "support/Base64Text.h"
#include "support/KeyDigest.h"
#include "support/TickCounter.h"

namespace sorvane {

namespace {

// Takes two millisecond readings in a row and returns both. Encrypt and EncryptText use them when
// no readings are passed in, and the cipher builds a chained text's leading block from them.
TTickReadings ReadTicks() {
  const std::uint32_t first = MillisecondTicks();
  return {first, MillisecondTicks()};
}

}  // namespace

// Chained mode is only a starting value, because Encrypt and Decrypt each select a mode before
// they use the cipher.
HEncryption::HEncryption() { cipher_.SetCipherMode(TCipherMode::cmCBC); }

void HEncryption::SetPassPhrase(const std::string& passPhrase) {
  const TKeyDigest digest = KeyDigest(passPhrase);
  TBlowfishKey key;
  // Only the first key.size() bytes of the digest are used, so the digest must be at least that
  // long.
  std::copy_n(digest.begin(), key.size(), key.begin());
  cipher_.SetKey(key);
}

// Every call sets the mode again, so one object can encipher in one mode and decipher in the
// other.
void HEncryption::SelectMode(bool ecb) { cipher_.SetCipherMode(ecb ? TCipherMode::cmECB : TCipherMode::cmCBC); }

std::string HEncryption::Encrypt(const std::string& plain, bool ecb) { return Encrypt(plain, ecb, ReadTicks()); }

std::string HEncryption::Encrypt(const std::string& plain, bool ecb, TTickReadings ticks) {
  SelectMode(ecb);
  return EncodeBase64(cipher_.EncipherText(plain, ticks));
}

std::string HEncryption::Decrypt(const std::string& stored, bool ecb) {
  SelectMode(ecb);
  try {
    return cipher_.DecipherText(DecodeBase64(stored));
  } catch (...) {
    // The settings file must load even when its password text is damaged.
    return {};
  }
}

std::string EncryptText(const std::string& plain, const std::string& passPhrase, bool ecb) {
  return EncryptText(plain, passPhrase, ecb, ReadTicks());
}

std::string EncryptText(const std::string& plain, const std::string& passPhrase, bool ecb, TTickReadings ticks) {
  // A fresh object is made for each call, so the key schedule runs again for every text.
  HEncryption encryption;
  encryption.SetPassPhrase(passPhrase);
  return encryption.Encrypt(plain, ecb, ticks);
}

std::string DecryptText(const std::string& stored, const std::string& passPhrase, bool ecb) {
  HEncryption encryption;
  encryption.SetPassPhrase(passPhrase);
  return encryption.Decrypt(stored, ecb);
}

}  // namespace sorvane
