// Finding a deflate stream's last block by inflating it block by block, then re-marking it.
#include "support/DeflateJoiner.h"

namespace sorvane {

namespace {

// zlib's report at a block boundary (data_type): the unused bits of the last byte read, whether
// the block just ended was the last one, and whether inflate stopped at a boundary at all.
constexpr int kUnusedBitsMask = 7;
constexpr int kInLastBlock = 64;
constexpr int kAtBlockBoundary = 128;

constexpr std::uint8_t kSyncMarker[] = {0x00, 0x00, 0xff, 0xff};  // an empty stored block's lengths

}  // namespace

TDeflateJoiner::TDeflateJoiner() : ready_(inflateInit2(&inflater_, -MAX_WBITS) == Z_OK), scratch_(64 << 10) {}

TDeflateJoiner::~TDeflateJoiner() {
  if (ready_) inflateEnd(&inflater_);
}

bool TDeflateJoiner::MakeJoinable(std::vector<std::uint8_t>& stream) {
  if (!ready_ || inflateReset(&inflater_) != Z_OK) return false;
  inflater_.next_in = stream.data();
  inflater_.avail_in = static_cast<uInt>(stream.size());
  std::uint64_t lastBlockBit = 0;  // where the header of the last block began
  int endPadding = -1;             // bits after the last block's end in its final byte
  while (true) {
    inflater_.next_out = scratch_.data();
    inflater_.avail_out = static_cast<uInt>(scratch_.size());
    const int result = inflate(&inflater_, Z_BLOCK);
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) return false;
    if ((inflater_.data_type & kAtBlockBoundary) == 0) continue;
    const int unusedBits = inflater_.data_type & kUnusedBitsMask;
    if ((inflater_.data_type & kInLastBlock) != 0) {
      endPadding = unusedBits;
    } else {
      lastBlockBit = inflater_.total_in * 8 - static_cast<std::uint64_t>(unusedBits);
    }
  }
  if (endPadding < 0 || inflater_.avail_in != 0) return false;
  stream[lastBlockBit / 8] &= static_cast<std::uint8_t>(~(1u << (lastBlockBit % 8)));
  // The empty stored block's three header bits are zero: they fit in the final byte's padding,
  // or take one more byte whose other bits pad to the boundary.
  constexpr int kBlockHeaderBits = 3;
  if (endPadding < kBlockHeaderBits) stream.push_back(0);
  stream.insert(stream.end(), std::begin(kSyncMarker), std::end(kSyncMarker));
  return true;
}

}  // namespace sorvane
