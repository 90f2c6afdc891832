// An open libzip archive that is discarded unless closed, and libzip's error texts.
#pragma once

#include <zip.h>

#include <memory>
#include <string>

namespace sorvane {

struct TZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipArchive = std::unique_ptr<zip_t, TZipDiscard>;

// Opens `path` with libzip's open flags; raises EArchiveError naming the file when it cannot.
TZipArchive OpenZipArchive(const std::string& path, int flags);

// libzip's text for what last went wrong in `archive`.
std::string ZipErrorText(zip_t* archive);

}  // namespace sorvane
