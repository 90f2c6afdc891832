// A table's data file written by the program, byte for byte as the server writes it.
#include "engine/DataFileWriter.h"

#include <cerrno>
#include <cstring>

#include "support/Failure.h"

namespace sorvane {

namespace {

// Rows are gathered and written in pieces of about this size.
constexpr std::size_t kFlushSize = 1 << 20;

void AppendEscaped(std::string& text, const char* value, unsigned long length, bool bits) {
  const char* end = value + length;
  const char* plain = value;
  for (const char* c = value; c != end; ++c) {
    if (*c != '\\' && *c != '\t' && *c != '\n' && (*c != '\0' || bits)) continue;
    text.append(plain, c);
    text += '\\';
    text += *c == '\0' ? '0' : *c;
    plain = c + 1;
  }
  text.append(plain, end);
}

}  // namespace

void AppendDataFileRow(std::string& text, const TRowView& row) {
  for (unsigned i = 0; i < row.count; ++i) {
    if (i) text += '\t';
    if (row.values[i]) {
      AppendEscaped(text, row.values[i], row.lengths[i], row.bitColumns && row.bitColumns[i]);
    } else {
      text += "\\N";
    }
  }
  text += '\n';
}

std::uint64_t TDataFileRowCounter::Count(const char* data, std::size_t size) {
  const char* const end = data + size;
  const char* from = data;
  std::uint64_t rows = 0;
  // Only a line feed's backslashes matter: an odd run of them escapes it.
  while (const char* feed = static_cast<const char*>(std::memchr(from, '\n', end - from))) {
    const char* before = feed;
    while (before != from && before[-1] == '\\') --before;
    const bool escaped = ((feed - before) % 2 == 1) != (before == data && escaping_);
    if (!escaped) ++rows;
    from = feed + 1;
    escaping_ = false;
  }
  // The backslashes at the end of the piece carry over to the next one.
  const char* before = end;
  while (before != from && before[-1] == '\\') --before;
  escaping_ = ((end - before) % 2 == 1) != (before == data && escaping_);
  return rows;
}

std::uint64_t CountDataFileRows(const std::string& path) {
  TFileHandle in = OpenFile(path, "rb");
  if (!in) return 0;
  std::string buffer(kFlushSize, '\0');
  TDataFileRowCounter counter;
  std::uint64_t rows = 0;
  for (std::size_t read; (read = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0;)
    rows += counter.Count(buffer.data(), read);
  return rows;
}

TDataFileWriter::TDataFileWriter(std::string path) : path_(std::move(path)), file_(OpenFile(path_, "wbx")) {
  if (!file_) throw Failure("EFCreateError", "Cannot create file \"" + path_ + "\": " + std::strerror(errno));
  buffer_.reserve(kFlushSize + (kFlushSize >> 2));
}

void TDataFileWriter::WriteRow(const TRowView& row) {
  AppendDataFileRow(buffer_, row);
  if (buffer_.size() >= kFlushSize) Flush();
}

void TDataFileWriter::Flush() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size())
    throw Failure("EWriteError", "Cannot write file \"" + path_ + "\": " + std::strerror(errno));
  buffer_.clear();
}

void TDataFileWriter::Close() {
  Flush();
  if (std::fclose(file_.release()) != 0)
    throw Failure("EWriteError", "Cannot write file \"" + path_ + "\": " + std::strerror(errno));
}

}  // namespace sorvane
