// Opening libzip archives with failures that name the file.
#include "support/ZipArchive.h"

#include "support/BackupArchive.h"

namespace sorvane {

TZipArchive OpenZipArchive(const std::string& path, int flags) {
  int code = 0;
  TZipArchive archive(zip_open(path.c_str(), flags, &code));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw EArchiveError("Unable to open archive " + path + ": " + text);
  }
  return archive;
}

std::string ZipErrorText(zip_t* archive) { return zip_strerror(archive); }

}  // namespace sorvane
