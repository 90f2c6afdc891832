// The block cipher of stored passwords and its framing.
#include "support/BlowfishCipher.h"

#include <algorithm>

#include "support/ByteWords.h"
#include "support/CipherError.h"

namespace sorvane {

namespace {

using TBlock = std::array<std::uint8_t, kCipherBlockSize>;

constexpr std::size_t kLengthByte = kCipherBlockSize - 1;

TBlock BlockAt(std::string_view bytes, std::size_t pos) {
  TBlock block;
  std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()) + pos, kCipherBlockSize, block.begin());
  return block;
}

void XorInto(TBlock& block, const TBlock& chain) {
  for (std::size_t i = 0; i < kCipherBlockSize; ++i) block[i] ^= chain[i];
}

void Append(std::string& out, const TBlock& block, std::size_t count) {
  out.append(reinterpret_cast<const char*>(block.data()), count);
}

[[noreturn]] void ThrowInvalidFormat() { throw ECipherError("Invalid file format"); }

}  // namespace

TBlowfishCipher::TBlowfishCipher() { LoadInitialValues(); }

void TBlowfishCipher::LoadInitialValues() {
  std::copy_n(kPiWords.begin(), kPiSubkeyCount, p_.begin());
  for (std::size_t box = 0; box < s_.size(); ++box) {
    std::copy_n(kPiWords.begin() + kPiSubkeyCount + box * kPiSBoxWords, kPiSBoxWords, s_[box].begin());
  }
}

void TBlowfishCipher::SetKey(const TBlowfishKey& key) {
  LoadInitialValues();
  for (std::size_t i = 0; i < p_.size(); ++i) p_[i] ^= LoadBigEndian32(&key[(4 * i) % kBlowfishKeySize]);
  std::uint32_t l = 0, r = 0;
  for (std::size_t i = 0; i < p_.size(); i += 2) {
    EncipherBlock(l, r);
    p_[i] = l;
    p_[i + 1] = r;
  }
  // The block function's S-box terms cancel out, so this pass leaves no mark on cipher texts;
  // it keeps the S-boxes where a Blowfish key schedule leaves them.
  for (auto& box : s_) {
    for (std::size_t j = 0; j < box.size(); j += 2) {
      EncipherBlock(l, r);
      box[j] = l;
      box[j + 1] = r;
    }
  }
}

std::uint32_t TBlowfishCipher::F(std::uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 255]) ^ s_[2][(x >> 8) & 255]) + s_[3][x & 255];
}

// F is taken of the entry values only, never of the current half as in published Blowfish, so
// each F term enters its half eight times and cancels: the block comes down to L ^= the even
// subkeys, R ^= the odd ones. Stored texts depend on exactly this.
void TBlowfishCipher::EncipherBlock(std::uint32_t& l, std::uint32_t& r) const {
  const std::uint32_t l0 = l, r0 = r;
  l ^= p_[0];
  for (std::size_t i = 1; i <= 15; i += 2) {
    r ^= p_[i] ^ F(l0);
    l ^= p_[i + 1] ^ F(r0);
  }
  r ^= p_[17];
}

void TBlowfishCipher::DecipherBlock(std::uint32_t& l, std::uint32_t& r) const {
  const std::uint32_t l0 = l, r0 = r;
  r ^= p_[17];
  for (std::size_t i = 16; i >= 2; i -= 2) {
    l ^= p_[i] ^ F(r0);
    r ^= p_[i - 1] ^ F(l0);
  }
  l ^= p_[0];
}

void TBlowfishCipher::EncipherBlock(TBlock& block) const {
  std::uint32_t l = LoadLittleEndian32(&block[0]), r = LoadLittleEndian32(&block[4]);
  EncipherBlock(l, r);
  StoreLittleEndian32(l, &block[0]);
  StoreLittleEndian32(r, &block[4]);
}

void TBlowfishCipher::DecipherBlock(TBlock& block) const {
  std::uint32_t l = LoadLittleEndian32(&block[0]), r = LoadLittleEndian32(&block[4]);
  DecipherBlock(l, r);
  StoreLittleEndian32(l, &block[0]);
  StoreLittleEndian32(r, &block[4]);
}

std::string TBlowfishCipher::EncipherText(std::string_view plain, TTickReadings ticks) const {
  const bool chained = cipherMode_ == TCipherMode::cmCBC;
  std::string out;
  TBlock chain{};
  auto write = [&](TBlock block) {
    if (chained) XorInto(block, chain);
    EncipherBlock(block);
    Append(out, block, kCipherBlockSize);
    chain = block;
  };
  if (chained) {
    TBlock leading;
    StoreLittleEndian32(ticks.first, &leading[0]);
    StoreLittleEndian32(ticks.second, &leading[4]);
    EncipherBlock(leading);
    Append(out, leading, kCipherBlockSize);
    chain = leading;
  }
  const std::size_t fullBytes = plain.size() / kCipherBlockSize * kCipherBlockSize;
  for (std::size_t pos = 0; pos < fullBytes; pos += kCipherBlockSize) write(BlockAt(plain, pos));
  TBlock last{};
  const std::size_t tail = plain.size() - fullBytes;
  std::copy_n(plain.data() + fullBytes, tail, reinterpret_cast<char*>(last.data()));
  last[kLengthByte] = static_cast<std::uint8_t>(tail);
  write(last);
  return out;
}

std::string TBlowfishCipher::DecipherText(std::string_view cipher) const {
  const bool chained = cipherMode_ == TCipherMode::cmCBC;
  const std::size_t wholeBlocks = cipher.size() / kCipherBlockSize;
  const std::size_t frameBlocks = chained ? 2 : 1;  // leading block (chained only) and final block
  if (wholeBlocks < frameBlocks) ThrowInvalidFormat();
  std::string out;
  TBlock chain{};
  std::size_t pos = 0;
  if (chained) {
    chain = BlockAt(cipher, 0);
    pos = kCipherBlockSize;
  }
  auto read = [&]() {
    TBlock block = BlockAt(cipher, pos);
    const TBlock written = block;
    DecipherBlock(block);
    if (chained) XorInto(block, chain);
    chain = written;
    pos += kCipherBlockSize;
    return block;
  };
  for (std::size_t i = 0; i < wholeBlocks - frameBlocks; ++i) Append(out, read(), kCipherBlockSize);
  const TBlock last = read();
  // A length above 7 cannot come from the encipherment: the text is damaged.
  if (last[kLengthByte] >= kCipherBlockSize) ThrowInvalidFormat();
  Append(out, last, last[kLengthByte]);
  return out;
}

}  // namespace sorvane
