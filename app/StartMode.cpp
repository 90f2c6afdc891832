// Which run the command line asks for.
#include "app/StartMode.h"

namespace sorvane {

TStartMode StartModeOf(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return TStartMode::Interactive;
  const std::string& first = arguments.front();
  if (first == "i" || first == "I") return TStartMode::Install;
  if (first == "a" || first == "A") return TStartMode::Unattended;
  return TStartMode::Interactive;
}

}  // namespace sorvane
