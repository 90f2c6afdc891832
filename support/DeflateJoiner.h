// Makes a complete raw deflate stream joinable: another stream may follow it and the two read
// as one, as with the sync flush of a streaming compressor. The compressor used here only
// deflates whole buffers, so the chunks of a large file are deflated apart and joined this way.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace sorvane {

class TDeflateJoiner {
 public:
  TDeflateJoiner();
  ~TDeflateJoiner();
  TDeflateJoiner(const TDeflateJoiner&) = delete;
  TDeflateJoiner& operator=(const TDeflateJoiner&) = delete;

  // Takes the final mark off the stream's last block and ends the stream with an empty stored
  // block on a byte boundary. Gives false, leaving `stream` unusable, when it is not a
  // complete deflate stream.
  bool MakeJoinable(std::vector<std::uint8_t>& stream);

 private:
  z_stream inflater_{};
  bool ready_;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace sorvane
