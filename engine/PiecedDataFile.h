// A table's data file written in pieces, each on a connection of its own, then joined in order
// into the one file a backup keeps: the first piece is the data file itself, the others lie
// beside it until they are appended.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace sorvane {

class TPiecedDataFile {
 public:
  TPiecedDataFile(std::string path, std::size_t pieces) : path_(std::move(path)), left_(pieces), pieces_(pieces) {}
  // Removes the pieces not joined, as after a failure or a stop.
  ~TPiecedDataFile();
  TPiecedDataFile(const TPiecedDataFile&) = delete;
  TPiecedDataFile& operator=(const TPiecedDataFile&) = delete;

  // Where the piece is written: piece 0 is the data file.
  std::string PiecePath(std::size_t piece) const;
  // True for the first piece taken up.
  bool FirstStarted() { return !started_.exchange(true); }
  // Counts a piece written; true for the last, whose writer then joins them.
  bool LastWritten() { return --left_ == 0; }
  // Appends the further pieces to the data file in order, removing each; raises when they cannot
  // be read or written whole.
  void Join();

 private:
  const std::string path_;
  std::atomic<std::size_t> left_;
  const std::size_t pieces_;
  std::atomic<bool> started_{false};
  bool joined_ = false;
};

}  // namespace sorvane
