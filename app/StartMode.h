// Which run the command line asks for: its first argument alone decides.
#pragma once

#include <string>
#include <vector>

namespace sorvane {

enum class TStartMode {
  Interactive,
  Install,     // "i": install the databases and scripts named in the settings
  Unattended,  // "a": back up the settings' database once, then end
};

// `arguments` are the program's arguments without the program name; only the first counts.
TStartMode StartModeOf(const std::vector<std::string>& arguments);

}  // namespace sorvane
