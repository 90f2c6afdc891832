// Fuzzes the password cipher's texts: the input as a stored text, as Base64 and as a password.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/Base64Text.h"
#include "support/EncryptionLib.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Base64 of the leading block (chained only), the full blocks and the final block.
std::size_t StoredLength(std::size_t plainLength, bool ecb) {
  const std::size_t cipherBytes = 8 * (plainLength / 8 + 1) + (ecb ? 0 : 8);
  return (cipherBytes + 2) / 3 * 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvane;
  using fuzz::Require;
  const std::string input(reinterpret_cast<const char*>(data), size);

  Require(DecodeBase64(EncodeBase64(input)) == input, "Base64 gives back every byte string");
  try {
    const std::string bytes = DecodeBase64(input);
    Require(bytes.size() <= input.size() / 4 * 3, "Base64 decodes at most three bytes per four characters");
  } catch (const ECipherError&) {
    // a damaged text is refused, which is all it may do
  }

  for (const bool ecb : {false, true}) {
    // A stored text read from the settings file never fails and holds at most its own bytes.
    Require(DecryptText(input, kSettingsPassPhrase, ecb).size() <= input.size(),
            "a stored text deciphers to no more bytes than it holds");
    const std::string stored = EncryptText(input, kSettingsPassPhrase, ecb);
    Require(stored.size() == StoredLength(input.size(), ecb), "a stored text has the length of its blocks");
    Require(DecryptText(stored, kSettingsPassPhrase, ecb) == input, "a stored password reads back unchanged");
    Require(DecryptText(EncryptText(input, input, ecb), input, ecb) == input,
            "any pass phrase reads back what it stored");
  }
  return 0;
}
