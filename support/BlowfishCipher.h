// The block cipher of stored passwords: Blowfish's key schedule with the program's own block
// function, and the chained or independent framing of a whole text into 8-byte blocks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/PiWords.h"

namespace sorvane {

enum class TCipherMode { cmECB = 0, cmCBC = 1 };

// Two readings of a millisecond tick counter; in chained mode they make the leading block, so
// that enciphering the same text twice gives two different cipher texts.
struct TTickReadings {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
};

inline constexpr std::size_t kBlowfishKeySize = 16;
inline constexpr std::size_t kCipherBlockSize = 8;

using TBlowfishKey = std::array<std::uint8_t, kBlowfishKeySize>;

class TBlowfishCipher {
 public:
  // Unkeyed: the subkeys and S-boxes hold their initial values until SetKey.
  TBlowfishCipher();

  // Starts again from the initial values and runs the key schedule.
  void SetKey(const TBlowfishKey& key);

  TCipherMode CipherMode() const { return cipherMode_; }
  void SetCipherMode(TCipherMode mode) { cipherMode_ = mode; }

  // The cipher bytes of `plain`: in cmCBC a leading block made from `ticks`, then the full
  // blocks, then a final block carrying the tail and its length in byte 7.
  std::string EncipherText(std::string_view plain, TTickReadings ticks) const;

  // The plain bytes of a cipher text; bytes after the last whole block are ignored. Raises
  // ECipherError "Invalid file format" when the text is too short or its final block is damaged.
  std::string DecipherText(std::string_view cipher) const;

  // The block function on the halves of one block: L is bytes 0-3, R bytes 4-7, little-endian.
  void EncipherBlock(std::uint32_t& l, std::uint32_t& r) const;
  void DecipherBlock(std::uint32_t& l, std::uint32_t& r) const;

 private:
  using TBlock = std::array<std::uint8_t, kCipherBlockSize>;

  void LoadInitialValues();
  std::uint32_t F(std::uint32_t x) const;
  void EncipherBlock(TBlock& block) const;
  void DecipherBlock(TBlock& block) const;

  std::array<std::uint32_t, kPiSubkeyCount> p_;
  std::array<std::array<std::uint32_t, kPiSBoxWords>, 4> s_;
  TCipherMode cipherMode_ = TCipherMode::cmECB;
};

}  // namespace sorvane
