// The client link over libmariadb.
#pragma once

#include <memory>

#include "sql/ClientLink.h"

namespace sorvane {

std::unique_ptr<TClientLink> MakeMariaDbLink();

}  // namespace sorvane
