// Deflates the files of one archive on worker threads, ahead of the writer that takes their
// entries in order.
//
// A file goes in chunks, each deflated apart and made joinable, so the chunks join into one
// deflate stream and every core can work on a large file. Whether an entry is deflated is known
// as soon as what is deflated so far, with the rest counted as stored blocks, comes out smaller
// than the file; the writer then takes the chunks as they are done. A chunk not worth deflating
// is written from the file as stored blocks and holds no memory. So memory stays within a
// bounded look-ahead, whatever the files' sizes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/FileHandle.h"

namespace sorvane {

class TFileDeflater {
 public:
  TFileDeflater() = default;
  ~TFileDeflater();
  TFileDeflater(const TFileDeflater&) = delete;
  TFileDeflater& operator=(const TFileDeflater&) = delete;

  // Adds a file of `size` bytes, before Start; gives the number that names it below.
  std::size_t AddFile(const std::string& path, std::uint64_t size);
  void Start();

  // Waits until it is known whether the file's entry is deflated; false: it is stored as it is
  // (it did not shrink, or it is empty). Raises EArchiveError when the file could not be read.
  bool Plan(std::size_t file);
  // Copies the next bytes of the file's entry data into `buffer`; 0 at its end. The writer
  // reads the entries in order, each once, after its Plan. Raises EArchiveError.
  std::size_t Read(std::size_t file, std::uint8_t* buffer, std::size_t length);
  // The file's CRC-32; waits until all of it is deflated. Raises EArchiveError.
  std::uint32_t Crc(std::size_t file);
  // Frees what the file still holds.
  void Finish(std::size_t file);

 private:
  struct TChunk {
    std::size_t file = 0;
    std::uint64_t offset = 0;
    std::size_t length = 0;
    bool last = false;  // its deflated data ends the stream
    // Set by the worker that deflates it, before `done`:
    bool done = false;
    bool raw = false;  // not worth deflating: written from the file as stored blocks
    std::uint32_t crc = 0;
    std::vector<std::uint8_t> deflated;
    std::string failure;
    bool released = false;  // its memory is given back
  };
  struct TFile {
    std::string path;
    std::uint64_t size = 0;
    std::size_t firstChunk = 0;
    std::size_t chunkCount = 0;
    bool deflated = false;
  };
  // The writer's side: where it stands in the entry it reads.
  struct TReader {
    std::size_t file = SIZE_MAX;
    TFileHandle source;
    std::size_t nextChunk = 0;
    std::vector<std::uint8_t> pending;
    std::size_t pendingUsed = 0;
    std::uint64_t storedLeft = 0;
  };
  class TChunkDeflater;

  void Work();
  bool MayStart(const TChunk& chunk) const;
  std::optional<bool> Decision(const TFile& file) const;
  TChunk& WaitForChunk(std::size_t index);
  std::vector<std::uint8_t> Release(TChunk& chunk);
  void BeginReading(std::size_t file);
  std::size_t ReadStored(std::uint8_t* buffer, std::size_t length);
  void TakeChunk(TChunk& chunk);
  std::FILE* ReaderSource();

  std::vector<TFile> files_;
  std::vector<TChunk> chunks_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t nextChunk_ = 0;             // the next chunk a worker takes
  std::size_t planningFile_ = SIZE_MAX;   // the file whose method the writer waits to learn
  std::uint64_t heldBytes_ = 0;           // deflated bytes of chunks done and not yet released
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  TReader reader_;
};

}  // namespace sorvane
