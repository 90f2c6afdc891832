// Deflating an archive's files in chunks on worker threads, ahead of the writer.
#include "support/FileDeflater.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "support/BackupArchive.h"
#include "support/PlatformFiles.h"

namespace sorvane {

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;
constexpr std::size_t kWindowBytes = 32 << 10;  // deflate's history: what a chunk may refer back to
constexpr std::uint64_t kLookAheadBytes = 32 << 20;
constexpr int kNormalLevel = 6;
constexpr std::size_t kStoredBlockMax = 65535;
constexpr std::size_t kStoredBlockHeader = 5;

// The size of `length` bytes written as deflate stored blocks.
std::uint64_t StoredBlocksSize(std::uint64_t length) {
  const std::uint64_t blocks = std::max<std::uint64_t>(1, (length + kStoredBlockMax - 1) / kStoredBlockMax);
  return length + blocks * kStoredBlockHeader;
}

// Appends `data` as deflate stored blocks; each block header starts on a byte boundary, as
// every chunk ends on one.
void AppendStoredBlocks(const std::uint8_t* data, std::size_t length, bool final, std::vector<std::uint8_t>& out) {
  do {
    const std::size_t part = std::min(length, kStoredBlockMax);
    const bool lastBlock = final && part == length;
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
  const std::string reason = file != nullptr && !std::ferror(file)
                                 ? "the file became shorter while it was packed"
                                 : std::generic_category().message(errno);
  return "Unable to read " + path + ": " + reason;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) {
  return static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(length)));
}

}  // namespace

// One worker's deflate state and buffers, reused from chunk to chunk.
class TFileDeflater::TChunkDeflater {
 public:
  TChunkDeflater()
      : ready_(deflateInit2(&stream_, kNormalLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK) {}
  ~TChunkDeflater() {
    if (ready_) deflateEnd(&stream_);
  }
  TChunkDeflater(const TChunkDeflater&) = delete;
  TChunkDeflater& operator=(const TChunkDeflater&) = delete;

  // Fills the chunk's crc and deflated data (or raw), or its failure.
  void Deflate(const std::string& path, TChunk& chunk) {
    if (!ready_) {
      chunk.failure = "Unable to deflate " + path + ": not enough memory";
      return;
    }
    const std::size_t length = chunk.length;
    const std::size_t dictionaryLength = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.offset, kWindowBytes));
    if (!ReadInput(path, chunk.offset - dictionaryLength, dictionaryLength + length)) {
      chunk.failure = ReadFailure(path, file_.get());
      return;
    }
    const std::uint8_t* data = input_.data() + dictionaryLength;
    chunk.crc = Crc32(data, length);
    deflateReset(&stream_);
    if (dictionaryLength > 0) deflateSetDictionary(&stream_, input_.data(), static_cast<uInt>(dictionaryLength));
    output_.resize(deflateBound(&stream_, static_cast<uLong>(length)) + 2 * kStoredBlockHeader);
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(length);
    stream_.next_out = output_.data();
    stream_.avail_out = static_cast<uInt>(output_.size());
    const int result = deflate(&stream_, chunk.last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = stream_.avail_in == 0 && stream_.avail_out > 0 &&
                          result == (chunk.last ? Z_STREAM_END : Z_OK);
    const std::size_t produced = output_.size() - stream_.avail_out;
    chunk.raw = !complete || produced >= StoredBlocksSize(length);
    if (!chunk.raw) chunk.deflated.assign(output_.data(), output_.data() + produced);
  }

 private:
  bool ReadInput(const std::string& path, std::uint64_t offset, std::size_t length) {
    if (path != openPath_) {
      file_ = OpenFile(path, "rb");
      openPath_ = file_ ? path : std::string();
    }
    input_.resize(length);
    return file_ && platform::SeekFile(file_.get(), offset) &&
           std::fread(input_.data(), 1, length, file_.get()) == length;
  }

  z_stream stream_{};
  bool ready_;
  TFileHandle file_;
  std::string openPath_;
  std::vector<std::uint8_t> input_;
  std::vector<std::uint8_t> output_;
};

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
  file.firstChunk = chunks_.size();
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
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < count && i < chunks_.size(); ++i) workers_.emplace_back([this] { Work(); });
}

bool TFileDeflater::MayStart(const TChunk& chunk) const {
  // The file the writer waits for always goes on; later files only within the look-ahead.
  return chunk.file <= writerFile_ || heldBytes_ + chunk.length <= kLookAheadBytes;
}

void TFileDeflater::Work() {
  TChunkDeflater deflater;
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] {
      return stopping_ || nextChunk_ == chunks_.size() || MayStart(chunks_[nextChunk_]);
    });
    if (stopping_ || nextChunk_ == chunks_.size()) return;
    TChunk& chunk = chunks_[nextChunk_++];
    heldBytes_ += chunk.length;
    lock.unlock();
    const std::string& path = files_[chunk.file].path;
    try {
      deflater.Deflate(path, chunk);
    } catch (const std::bad_alloc&) {
      chunk.failure = "Unable to deflate " + path + ": not enough memory";
    }
    lock.lock();
    chunk.done = true;
    changed_.notify_all();
  }
}

void TFileDeflater::Release(TChunk& chunk) {
  if (chunk.released) return;
  chunk.released = true;
  std::vector<std::uint8_t>().swap(chunk.deflated);
  heldBytes_ -= chunk.length;
  changed_.notify_all();
}

TFileDeflater::TEntryPlan TFileDeflater::Plan(std::size_t file) {
  TFile& entry = files_[file];
  const auto begin = chunks_.begin() + static_cast<std::ptrdiff_t>(entry.firstChunk);
  const auto end = begin + static_cast<std::ptrdiff_t>(entry.chunkCount);
  std::unique_lock lock(mutex_);
  writerFile_ = file;
  changed_.notify_all();
  changed_.wait(lock, [&] { return std::all_of(begin, end, [](const TChunk& c) { return c.done; }); });
  std::uint64_t deflatedSize = 0;
  std::uint32_t crc = 0;
  for (auto chunk = begin; chunk != end; ++chunk) {
    if (!chunk->failure.empty()) throw EArchiveError(chunk->failure);
    deflatedSize += chunk->raw ? StoredBlocksSize(chunk->length) : chunk->deflated.size();
    crc = static_cast<std::uint32_t>(crc32_combine(crc, chunk->crc, static_cast<z_off_t>(chunk->length)));
  }
  entry.plan.deflated = entry.size > 0 && deflatedSize < entry.size;
  entry.plan.dataSize = entry.plan.deflated ? deflatedSize : entry.size;
  entry.plan.crc = crc;
  if (!entry.plan.deflated) std::for_each(begin, end, [this](TChunk& c) { Release(c); });
  return entry.plan;
}

void TFileDeflater::BeginReading(std::size_t file) {
  reader_ = TReader();
  reader_.file = file;
  reader_.nextChunk = files_[file].firstChunk;
  reader_.storedLeft = files_[file].size;
}

std::FILE* TFileDeflater::ReaderSource() {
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
  if (got == 0) throw EArchiveError(ReadFailure(files_[reader_.file].path, source));
  reader_.storedLeft -= got;
  return got;
}

void TFileDeflater::TakeChunk(TChunk& chunk) {
  reader_.pendingUsed = 0;
  if (chunk.raw) {
    std::vector<std::uint8_t> data(chunk.length);
    std::FILE* source = ReaderSource();
    const std::string& path = files_[chunk.file].path;
    if (!platform::SeekFile(source, chunk.offset) || std::fread(data.data(), 1, data.size(), source) != data.size()) {
      throw EArchiveError(ReadFailure(path, source));
    }
    if (Crc32(data.data(), data.size()) != chunk.crc) throw EArchiveError(path + " changed while it was packed");
    reader_.pending.clear();
    AppendStoredBlocks(data.data(), data.size(), chunk.last, reader_.pending);
  } else {
    reader_.pending = std::move(chunk.deflated);
  }
  std::lock_guard lock(mutex_);
  Release(chunk);
}

std::size_t TFileDeflater::Read(std::size_t file, std::uint8_t* buffer, std::size_t length) {
  if (reader_.file != file) BeginReading(file);
  const TFile& entry = files_[file];
  if (!entry.plan.deflated) return ReadStored(buffer, length);
  const std::size_t endChunk = entry.firstChunk + entry.chunkCount;
  std::size_t copied = 0;
  while (copied < length) {
    if (reader_.pendingUsed == reader_.pending.size()) {
      if (reader_.nextChunk == endChunk) break;
      TakeChunk(chunks_[reader_.nextChunk++]);
    }
    const std::size_t part = std::min(length - copied, reader_.pending.size() - reader_.pendingUsed);
    std::memcpy(buffer + copied, reader_.pending.data() + reader_.pendingUsed, part);
    reader_.pendingUsed += part;
    copied += part;
  }
  return copied;
}

void TFileDeflater::Finish(std::size_t file) {
  if (reader_.file == file) reader_ = TReader();
  const TFile& entry = files_[file];
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < entry.chunkCount; ++i) {
    TChunk& chunk = chunks_[entry.firstChunk + i];
    if (chunk.done) Release(chunk);
  }
}

}  // namespace sorvane
