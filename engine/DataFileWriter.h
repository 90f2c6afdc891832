// A table's data file TABLE.txt written by the program from rows read over the connection, byte
// for byte as the server's SELECT … INTO OUTFILE … CHARACTER SET binary writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sql/ClientLink.h"
#include "support/FileHandle.h"

namespace sorvane {

// One row of the data file: the values separated by a tab and ended by a line feed; in a value a
// backslash, tab or line feed gets a backslash before it and NUL is written "\0"; NULL is "\N".
// A BIT value's NUL bytes stay as they are, as the server writes them; the server writes its
// other bytes unescaped too, which breaks its own file when one is a tab, line feed or backslash,
// so those three alone are escaped here and the value loads back whole.
void AppendDataFileRow(std::string& text, const TRowView& row);

// Counts the rows of a data file read piece by piece: its line feeds that no backslash escapes.
class TDataFileRowCounter {
 public:
  // The rows that end in this piece.
  std::uint64_t Count(const char* data, std::size_t size);

 private:
  bool escaping_ = false;  // the piece before ended in a backslash that escapes the next byte
};

// The rows of a data file written so; 0 for a file that cannot be read.
std::uint64_t CountDataFileRows(const std::string& path);

class TDataFileWriter {
 public:
  // Creates the file with the user's permissions; an existing file, or a link in its place, is
  // refused rather than overwritten, as the server refuses it.
  explicit TDataFileWriter(std::string path);
  TDataFileWriter(const TDataFileWriter&) = delete;
  TDataFileWriter& operator=(const TDataFileWriter&) = delete;

  void WriteRow(const TRowView& row);
  // Writes what is left and closes the file; a file that could not be written whole raises.
  void Close();

 private:
  void Flush();

  std::string path_;
  TFileHandle file_;
  std::string buffer_;
};

}  // namespace sorvane
