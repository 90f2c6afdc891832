// Opening libzip archives with failures that name the file.
#include "support/ZipArchive.h"

#include "support/BackupArchive.h"
#include "support/PlatformFiles.h"

namespace sorvane {

// Builds a libzip source from the path through the platform layer and opens the archive on it; on
// failure the error text is copied out before the error is released, then raised with the path.
TZipArchive OpenZipArchive(const std::string& path, int flags) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = platform::ZipFileSource(path, &error);
  TZipArchive archive(source == nullptr ? nullptr : zip_open_from_source(source, flags, &error));
  if (!archive) {
    // A source that failed to open is still the caller's to free.
    if (source != nullptr) zip_source_free(source);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw EArchiveError("Unable to open archive " + path + ": " + text);
  }
  zip_error_fini(&error);
  return archive;
}

std::string ZipErrorText(zip_t* archive) { return zip_strerror(archive); }

}  // namespace sorvane
