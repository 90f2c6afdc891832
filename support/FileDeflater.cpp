// Deflating an archive's files in chunks on worker threads, ahead of the writer.
#include "support/FileDeflater.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "support/BackupArchive.h"
#include "support/DeflateJoiner.h"
#include "support/PlatformFiles.h"

namespace sorvane {

namespace {

// Each file is cut into 1 MiB chunks. For example, a 2.5 MiB file gives chunks of 1 MiB, 1 MiB and
// 0.5 MiB, and only the third is marked last.
constexpr std::size_t kChunkBytes = 1 << 20;
// Workers take no new chunk once the held deflated bytes would pass 32 MiB, unless the chunk
// belongs to the file being planned.
constexpr std::uint64_t kLookAheadBytes = 32 << 20;
constexpr int kNormalLevel = 6;
// A chunk stays deflated only if it saves at least 1/64 of its length, which is 16384 bytes for a
// 1 MiB chunk.
constexpr std::size_t kMinSavingShare = 64;
constexpr std::size_t kStoredBlockMax = 65535;
// The header has one byte for the final flag and block type, two bytes of length (LEN) and two
// bytes of its ones' complement (NLEN).
constexpr std::size_t kStoredBlockHeader = 5;

// The size of `length` bytes written as deflate stored blocks.
std::uint64_t StoredBlocksSize(std::uint64_t length) {
  // For example, 1048576 bytes need 17 blocks, because 16 blocks hold only 1048560 bytes, so the
  // size is 1048576 + 85 = 1048661. Zero bytes still count as one block.
  const std::uint64_t blocks = std::max<std::uint64_t>(1, (length + kStoredBlockMax - 1) / kStoredBlockMax);
  return length + blocks * kStoredBlockHeader;
}

// Appends `data` as deflate stored blocks; each block header starts on a byte boundary, as
// every chunk ends on one.
void AppendStoredBlocks(const std::uint8_t* data, std::size_t length, bool final, std::vector<std::uint8_t>& out) {
  // The loop is do-while, so at least one block is always written and the final flag always has a
  // block to sit on.
  do {
    const std::size_t part = std::min(length, kStoredBlockMax);
    const bool lastBlock = final && part == length;
    // Bit 0 of the first byte is the final flag and the next two bits are 00 for a stored block.
    // LEN and NLEN follow, low byte first.
    const std::uint8_t header[kStoredBlockHeader] = {
        static_cast<std::uint8_t>(lastBlock ? 1 : 0), static_cast<std::uint8_t>(part & 0xff),
        static_cast<std::uint8_t>(part >> 8), static_cast<std::uint8_t>(~part & 0xff),
        static_cast<std::uint8_t>((~part >> 8) & 0xff)};
    out.insert(out.end(), header, header + kStoredBlockHeader);
    out.insert(out.end(), data, data + part);
    data += part;
    length -= part;
  } while (length > 0);
}

std::string ReadFailure(const std::string& path, std::FILE* file) {
  // If the stream shows no error, the short read came from an early end of file, which means the
  // file shrank after its size was taken. Otherwise errno gives the reason.
  const std::string reason = file != nullptr && !std::ferror(file)
                                 ? "the file became shorter while it was packed"
                                 : std::generic_category().message(errno);
  return "Unable to read " + path + ": " + reason;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) { return libdeflate_crc32(0, data, length); }

}  // namespace

// One worker's compressor and buffers, reused from chunk to chunk.
class TFileDeflater::TChunkDeflater {
 public:
  // If the allocation fails, the compressor is null. That is only noticed in Deflate, which
  // records it as the chunk's failure instead of throwing.
  TChunkDeflater() : compressor_(libdeflate_alloc_compressor(kNormalLevel)) {}
  ~TChunkDeflater() { libdeflate_free_compressor(compressor_); }
  TChunkDeflater(const TChunkDeflater&) = delete;
  TChunkDeflater& operator=(const TChunkDeflater&) = delete;

  // Fills the chunk's crc and deflated data (or raw), or its failure.
  void Deflate(const std::string& path, TChunk& chunk) {
    if (compressor_ == nullptr) {
      chunk.failure = "Unable to deflate " + path + ": not enough memory";
      return;
    }
    if (!ReadInput(path, chunk.offset, chunk.length)) {
      chunk.failure = ReadFailure(path, file_.get());
      return;
    }
    // The CRC is taken over the raw bytes. Crc combines these values, and TakeChunk checks a raw
    // chunk's re-read bytes against it.
    chunk.crc = Crc32(input_.data(), chunk.length);
    // A chunk that saves less than a small share of its size is written as stored blocks:
    // holding its deflated data until the writer takes it would cost memory for next to nothing.
    const auto storedSize = static_cast<std::size_t>(StoredBlocksSize(chunk.length));
    // The output is capped at the stored-block size, so libdeflate returns 0 when its output would
    // not fit, meaning deflating does not beat storing.
    chunk.deflated.resize(storedSize);
    const std::size_t produced =
        libdeflate_deflate_compress(compressor_, input_.data(), chunk.length, chunk.deflated.data(), storedSize);
    chunk.deflated.resize(produced);
    // For example, a 1 MiB chunk that deflates to 1040000 bytes gives 1040000 + 16384 = 1056384,
    // which is at least 1048661, so the chunk is raw.
    chunk.raw = produced == 0 || (!chunk.last && !joiner_.MakeJoinable(chunk.deflated)) ||
                chunk.deflated.size() + chunk.length / kMinSavingShare >= storedSize;
    if (chunk.raw) {
      // Swapping with an empty vector frees the capacity, so a raw chunk adds nothing to
      // heldBytes_.
      std::vector<std::uint8_t>().swap(chunk.deflated);
    } else {
      chunk.deflated.shrink_to_fit();
    }
  }

 private:
  bool ReadInput(const std::string& path, std::uint64_t offset, std::size_t length) {
    // The file stays open while the next chunk has the same path, so one worker reads a file's
    // chunks through one handle.
    if (path != openPath_) {
      file_ = OpenFile(path, "rb");
      openPath_ = file_ ? path : std::string();
    }
    input_.resize(length);
    // The read must return exactly `length` bytes. A short read makes the chunk fail.
    return file_ && platform::SeekFile(file_.get(), offset) &&
           std::fread(input_.data(), 1, length, file_.get()) == length;
  }

  libdeflate_compressor* compressor_;
  TDeflateJoiner joiner_;
  TFileHandle file_;
  std::string openPath_;
  std::vector<std::uint8_t> input_;
};

// stopping_ is set under the lock so a worker waiting in Work sees it. A chunk that is already
// being deflated finishes before join returns.
TFileDeflater::~TFileDeflater() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
}

std::size_t TFileDeflater::AddFile(const std::string& path, std::uint64_t size) {
  TFile file;
  file.path = path;
  file.size = size;
  // A file's chunks sit next to each other in chunks_, from firstChunk for chunkCount entries.
  file.firstChunk = chunks_.size();
  // An empty file gets no chunks. Decision then finds nothing pending and the file is stored.
  for (std::uint64_t offset = 0; offset < size; offset += kChunkBytes) {
    TChunk chunk;
    chunk.file = files_.size();
    chunk.offset = offset;
    chunk.length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, size - offset));
    chunk.last = offset + chunk.length == size;
    chunks_.push_back(std::move(chunk));
  }
  file.chunkCount = chunks_.size() - file.firstChunk;
  files_.push_back(std::move(file));
  return files_.size() - 1;
}

void TFileDeflater::Start() {
  // hardware_concurrency may return 0, so at least one worker is started. No more workers are
  // started than there are chunks.
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < count && i < chunks_.size(); ++i) workers_.emplace_back([this] { Work(); });
}

// For example, with 31.5 MiB held, a 1 MiB chunk of another file must wait until Release gives
// memory back.
bool TFileDeflater::MayStart(const TChunk& chunk) const {
  // The file whose method the writer waits for always goes on, so that the writer learns it.
  return chunk.file == planningFile_ || heldBytes_ + chunk.length <= kLookAheadBytes;
}

void TFileDeflater::Work() {
  TChunkDeflater deflater;
  std::unique_lock lock(mutex_);
  while (true) {
    // The wait is woken by a finished chunk, by a release, by a change of the planned file, or by
    // stop.
    changed_.wait(lock, [this] {
      return stopping_ || nextChunk_ == chunks_.size() || MayStart(chunks_[nextChunk_]);
    });
    if (stopping_ || nextChunk_ == chunks_.size()) return;
    // The chunk is taken and nextChunk_ is advanced under the lock, so each chunk goes to exactly
    // one worker and chunks start in order. Deflating then runs unlocked, and only this worker
    // touches the chunk until `done` is set under the lock.
    TChunk& chunk = chunks_[nextChunk_++];
    lock.unlock();
    const std::string& path = files_[chunk.file].path;
    try {
      deflater.Deflate(path, chunk);
    } catch (const std::bad_alloc&) {
      chunk.failure = "Unable to deflate " + path + ": not enough memory";
    }
    lock.lock();
    chunk.done = true;
    // Held bytes grow by the deflated size, which is 0 for a raw or failed chunk.
    heldBytes_ += chunk.deflated.size();
    changed_.notify_all();
  }
}

// Whether the file's entry is deflated, once that is known. Chunks not done yet count as stored
// blocks, the most they can come to. Raises the failure of a chunk that is done.
std::optional<bool> TFileDeflater::Decision(const TFile& file) const {
  std::uint64_t mostDeflated = 0;
  bool allDone = true;
  // For example, take a 3 MiB file whose first chunk is done at 400000 bytes. Counting the other
  // two chunks at 1048661 each gives 2497322, which is below 3145728, so the file is known to be
  // deflated before its other chunks finish.
  for (std::size_t i = file.firstChunk; i < file.firstChunk + file.chunkCount; ++i) {
    const TChunk& chunk = chunks_[i];
    if (chunk.done && !chunk.failure.empty()) throw EArchiveError(chunk.failure);
    allDone = allDone && chunk.done;
    mostDeflated += chunk.done && !chunk.raw ? chunk.deflated.size() : StoredBlocksSize(chunk.length);
  }
  if (file.size > 0 && mostDeflated < file.size) return true;
  // When every chunk is done and the total is still not below the file size, the entry is stored.
  if (allDone) return false;
  return std::nullopt;
}

bool TFileDeflater::Plan(std::size_t file) {
  TFile& entry = files_[file];
  std::unique_lock lock(mutex_);
  // Naming the file here lets MayStart admit its chunks past the look-ahead. Without that, a full
  // look-ahead could leave this wait with no chunk able to finish.
  planningFile_ = file;
  changed_.notify_all();
  std::optional<bool> deflated;
  // Decision runs again on each wake-up. A failure it raises leaves Plan through this wait.
  changed_.wait(lock, [&] { return (deflated = Decision(entry)).has_value(); });
  planningFile_ = SIZE_MAX;
  entry.deflated = *deflated;
  // A stored entry is read straight from the file, so its deflated chunks are dropped now to free
  // the look-ahead.
  if (!entry.deflated) {
    for (std::size_t i = 0; i < entry.chunkCount; ++i) Release(chunks_[entry.firstChunk + i]);
  }
  return entry.deflated;
}

std::uint32_t TFileDeflater::Crc(std::size_t file) {
  const TFile& entry = files_[file];
  std::uint32_t crc = 0;
  // The chunk CRCs are joined in file order. The start value 0 is the CRC of no bytes, so a file
  // with no chunks gives 0.
  for (std::size_t i = 0; i < entry.chunkCount; ++i) {
    const TChunk& chunk = WaitForChunk(entry.firstChunk + i);
    crc = static_cast<std::uint32_t>(crc32_combine(crc, chunk.crc, static_cast<z_off_t>(chunk.length)));
  }
  return crc;
}

TFileDeflater::TChunk& TFileDeflater::WaitForChunk(std::size_t index) {
  TChunk& chunk = chunks_[index];
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return chunk.done; });
  // The failure is raised only after the chunk is done, so a chunk still being deflated is always
  // waited for.
  if (!chunk.failure.empty()) throw EArchiveError(chunk.failure);
  return chunk;
}

// Gives back the chunk's share of the look-ahead; its deflated data goes to the caller.
std::vector<std::uint8_t> TFileDeflater::Release(TChunk& chunk) {
  std::vector<std::uint8_t> deflated;
  // Releasing again, or before the chunk is done, returns nothing. So Plan, TakeChunk and Finish
  // may all release the same chunk, and heldBytes_ is lowered only once. Callers hold mutex_.
  if (chunk.released || !chunk.done) return deflated;
  chunk.released = true;
  heldBytes_ -= chunk.deflated.size();
  deflated.swap(chunk.deflated);
  changed_.notify_all();
  return deflated;
}

void TFileDeflater::BeginReading(std::size_t file) {
  // Resetting drops the previous entry's pending data and closes its source file.
  reader_ = TReader();
  reader_.file = file;
  reader_.nextChunk = files_[file].firstChunk;
  // A stored entry copies at most the size given to AddFile, even if the file has grown since.
  reader_.storedLeft = files_[file].size;
}

std::FILE* TFileDeflater::ReaderSource() {
  // The file is opened only when a stored entry or a raw chunk needs its bytes.
  if (!reader_.source) {
    const std::string& path = files_[reader_.file].path;
    reader_.source = OpenFile(path, "rb");
    if (!reader_.source) throw EArchiveError(ReadFailure(path, nullptr));
  }
  return reader_.source.get();
}

std::size_t TFileDeflater::ReadStored(std::uint8_t* buffer, std::size_t length) {
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, reader_.storedLeft));
  if (wanted == 0) return 0;
  std::FILE* source = ReaderSource();
  const std::size_t got = std::fread(buffer, 1, wanted, source);
  // A read of 0 while bytes remain means the file shrank or could not be read.
  if (got == 0) throw EArchiveError(ReadFailure(files_[reader_.file].path, source));
  reader_.storedLeft -= got;
  return got;
}

void TFileDeflater::TakeChunk(TChunk& chunk) {
  reader_.pendingUsed = 0;
  {
    std::lock_guard lock(mutex_);
    reader_.pending = Release(chunk);
  }
  // A raw chunk is read from the file again. If the CRC no longer matches, the bytes changed after
  // the worker read them and the entry could no longer be trusted to match its CRC.
  if (chunk.raw) {
    std::vector<std::uint8_t> data(chunk.length);
    std::FILE* source = ReaderSource();
    const std::string& path = files_[chunk.file].path;
    if (!platform::SeekFile(source, chunk.offset) || std::fread(data.data(), 1, data.size(), source) != data.size()) {
      throw EArchiveError(ReadFailure(path, source));
    }
    if (Crc32(data.data(), data.size()) != chunk.crc) throw EArchiveError(path + " changed while it was packed");
    // Only the file's last chunk sets the final flag, so the joined stream ends exactly once.
    AppendStoredBlocks(data.data(), data.size(), chunk.last, reader_.pending);
  }
}

std::size_t TFileDeflater::Read(std::size_t file, std::uint8_t* buffer, std::size_t length) {
  // Moving on to another file resets the reader, because entries are read in order and each only
  // once.
  if (reader_.file != file) BeginReading(file);
  const TFile& entry = files_[file];
  if (!entry.deflated) return ReadStored(buffer, length);
  const std::size_t endChunk = entry.firstChunk + entry.chunkCount;
  std::size_t copied = 0;
  while (copied < length) {
    // When the pending bytes are used up, the next chunk is waited for in order. Once all chunks
    // are taken, the copy ends short, and the next call returns 0.
    if (reader_.pendingUsed == reader_.pending.size()) {
      if (reader_.nextChunk == endChunk) break;
      TakeChunk(WaitForChunk(reader_.nextChunk++));
    }
    const std::size_t part = std::min(length - copied, reader_.pending.size() - reader_.pendingUsed);
    std::memcpy(buffer + copied, reader_.pending.data() + reader_.pendingUsed, part);
    reader_.pendingUsed += part;
    copied += part;
  }
  return copied;
}

void TFileDeflater::Finish(std::size_t file) {
  // The reader is cleared only when it belongs to this file, which also closes its source handle.
  if (reader_.file == file) reader_ = TReader();
  const TFile& entry = files_[file];
  std::lock_guard lock(mutex_);
  // Frees any chunks the reader never took, under the lock that Release requires.
  for (std::size_t i = 0; i < entry.chunkCount; ++i) Release(chunks_[entry.firstChunk + i]);
}

}  // namespace sorvane
