// The libzip source of one packed file: its data comes deflated (or stored) from the deflater.
#include "support/DeflatedEntrySource.h"

#include <exception>

#include "support/BackupArchive.h"

namespace sorvane {

namespace {

struct TEntrySource {
  zip_t* archive;
  zip_uint64_t entry;
  TFileDeflater& deflater;
  std::size_t file;
  std::uint64_t size;
  std::time_t lastWrite;
  TPackFailure& failure;
  zip_error_t error{};
  bool planned = false;
  bool deflated = false;
};

zip_int64_t Stat(TEntrySource& source, void* data, zip_uint64_t length) {
  auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
  if (stat == nullptr) return -1;
  const bool first = !source.planned;
  if (first) {
    source.deflated = source.deflater.Plan(source.file);
    source.planned = true;
    if (!source.deflated && zip_set_file_compression(source.archive, source.entry, ZIP_CM_STORE, 0) != 0) {
      throw EArchiveError("Unable to store an entry: " + std::string(zip_strerror(source.archive)));
    }
  }
  zip_stat_init(stat);
  stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME;
  stat->size = source.size;
  stat->mtime = source.lastWrite;
  stat->comp_method = source.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
  // A deflated entry's CRC is known once all of the file is deflated: libzip asks again
  // after it has read the data, and needs it only then.
  if (!first || !source.deflated) {
    stat->valid |= ZIP_STAT_CRC;
    stat->crc = source.deflater.Crc(source.file);
  }
  return sizeof(zip_stat_t);
}

zip_int64_t Command(TEntrySource& source, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_OPEN:
      return 0;
    case ZIP_SOURCE_READ:
      return static_cast<zip_int64_t>(
          source.deflater.Read(source.file, static_cast<std::uint8_t*>(data), static_cast<std::size_t>(length)));
    case ZIP_SOURCE_CLOSE:
      source.deflater.Finish(source.file);
      return 0;
    case ZIP_SOURCE_STAT:
      return Stat(source, data, length);
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source.error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source.error);
      delete &source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// libzip is C: no failure may pass through it, so it is kept for the packer and reported as
// a read error.
zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& source = *static_cast<TEntrySource*>(state);
  try {
    return Command(source, data, length, command);
  } catch (const std::exception& failure) {
    if (source.failure.message.empty()) source.failure.message = failure.what();
  }
  zip_error_set(&source.error, ZIP_ER_READ, 0);
  return -1;
}

}  // namespace

zip_source_t* NewDeflatedEntrySource(zip_t* archive, zip_uint64_t entry, TFileDeflater& deflater, std::size_t file,
                                     std::uint64_t size, std::time_t lastWrite, TPackFailure& failure) {
  auto* state = new TEntrySource{archive, entry, deflater, file, size, lastWrite, failure, {}, false, false};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, Callback, state);
  if (source == nullptr) {
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}

}  // namespace sorvane
