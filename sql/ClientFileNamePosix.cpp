// On POSIX systems a file's name is its bytes: the client library opens the UTF-8 name as it is.
#include "sql/ClientFileName.h"

namespace sorvane {

std::string ClientLibraryFileName(const std::string& path) { return path; }

}  // namespace sorvane
