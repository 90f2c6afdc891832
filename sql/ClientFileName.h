// A file's name as the client library's own file calls open it (its CA file).
#pragma once

#include <string>

namespace sorvane {

// The name of the file at `path`, which is UTF-8 as every text of the program, for the client library.
std::string ClientLibraryFileName(const std::string& path);

}  // namespace sorvane
