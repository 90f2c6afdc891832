// A table's data file written in pieces and joined in order.
#include "engine/PiecedDataFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/Failure.h"
#include "support/FileHandle.h"
#include "support/FileUtils.h"

namespace sorvane {

namespace {

// One buffer of 1 MiB for each Join.
constexpr std::size_t kCopySize = 1 << 20;

}  // namespace

// Piece 0 is the data file itself and stays. Only the pieces beside it are removed.
TPiecedDataFile::~TPiecedDataFile() {
  if (joined_) return;
  for (std::size_t piece = 1; piece < pieces_; ++piece) RemoveFile(PiecePath(piece));
}

std::string TPiecedDataFile::PiecePath(std::size_t piece) const {
  return piece == 0 ? path_ : path_ + ".piece" + std::to_string(piece);
}

void TPiecedDataFile::Join() {
  // Appends after what piece 0's writer already put in the data file.
  TFileHandle out = OpenFile(path_, "ab");
  if (!out) throw Failure("EFOpenError", "Cannot open file \"" + path_ + "\": " + std::strerror(errno));
  std::vector<char> buffer(kCopySize);
  for (std::size_t piece = 1; piece < pieces_; ++piece) {
    const std::string path = PiecePath(piece);
    TFileHandle in = OpenFile(path, "rb");
    if (!in) throw Failure("EFOpenError", "Cannot open file \"" + path + "\": " + std::strerror(errno));
    // Reads until fread gives nothing. A short write raises at once.
    for (std::size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;)
      if (std::fwrite(buffer.data(), 1, read, out.get()) != read)
        throw Failure("EWriteError", "Cannot write file \"" + path_ + "\": " + std::strerror(errno));
    // fread also gives nothing on an error, and only ferror tells that apart from the file's end.
    if (std::ferror(in.get())) throw Failure("EReadError", "Cannot read file \"" + path + "\"");
    // The piece is closed before it is removed.
    in.reset();
    RemoveFile(path);
  }
  // Released so that fclose's result, which includes flushing the buffered rest, can be checked.
  if (std::fclose(out.release()) != 0)
    throw Failure("EWriteError", "Cannot write file \"" + path_ + "\": " + std::strerror(errno));
  // Set only once every piece is appended and the file is closed, so a failure before this leaves
  // the destructor to remove the pieces.
  joined_ = true;
}

}  // namespace sorvane
