// Folders as the program writes them: with the native separator in files and messages, with "/"
// in the statements it sends.
#pragma once

#include <algorithm>
#include <string>

#include "support/FileUtils.h"

namespace sorvane::testing {

// `name` inside `folder`, joined as the program joins folders.
inline std::string NativeJoin(const std::string& folder, const std::string& name) {
  return folder + kPathSeparator + name;
}

// A folder as the statements name it: "/" between its parts on every system.
inline std::string InSql(std::string folder) {
  std::replace(folder.begin(), folder.end(), kPathSeparator, '/');
  return folder;
}

}  // namespace sorvane::testing
