// The password cipher of the settings file: a password to a printable stored text and back.
#pragma once

#include <string>

#include "support/BlowfishCipher.h"
#include "support/CipherError.h"

namespace sorvane {

// The pass phrase under which the settings file keeps the database password (in chained mode).
inline constexpr char kSettingsPassPhrase[] = "Meadow, sunflower";

// Holds one block cipher keyed from a pass phrase; lives for one encipherment or decipherment.
class HEncryption {
 public:
  HEncryption();

  // Key := the first 16 bytes of the pass phrase's digest; runs the cipher's key schedule.
  void SetPassPhrase(const std::string& passPhrase);

  // The stored text (Base64) of `plain`, chained unless `ecb`. The leading block of a chained
  // text comes from the millisecond tick counter, or from `ticks` where output must be
  // reproducible.
  std::string Encrypt(const std::string& plain, bool ecb);
  std::string Encrypt(const std::string& plain, bool ecb, TTickReadings ticks);

  // The plain text of a stored text; the empty text when the stored text cannot be read.
  std::string Decrypt(const std::string& stored, bool ecb);

 private:
  void SelectMode(bool ecb);

  TBlowfishCipher cipher_;
};

std::string EncryptText(const std::string& plain, const std::string& passPhrase, bool ecb);
std::string EncryptText(const std::string& plain, const std::string& passPhrase, bool ecb, TTickReadings ticks);

// Never fails: a damaged stored text gives the empty text.
std::string DecryptText(const std::string& stored, const std::string& passPhrase, bool ecb);

}  // namespace sorvane
