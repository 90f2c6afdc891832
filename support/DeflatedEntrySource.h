// A libzip source that hands libzip one file's entry data from the deflater, ready to copy.
#pragma once

#include <zip.h>

#include <cstddef>
#include <ctime>
#include <string>

#include "support/FileDeflater.h"

namespace sorvane {

// Where a source leaves the message of the failure that stopped it.
struct TPackFailure {
  std::string message;
};

// A source for the deflater's file `file`, to be added as entry `entry` of `archive`; libzip
// owns it from then on. Whether the entry is deflated or stored is only known once the file
// is deflated, so the source sets the entry's method when libzip first asks for its facts,
// which libzip does before it writes the entry.
zip_source_t* NewDeflatedEntrySource(zip_t* archive, zip_uint64_t entry, TFileDeflater& deflater, std::size_t file,
                                     std::uint64_t size, std::time_t lastWrite, TPackFailure& failure);

}  // namespace sorvane
