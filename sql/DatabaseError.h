// The failure of the SQL execution layer: every refusal by the server or the client library.
#pragma once

#include <string>

#include "support/Failure.h"

namespace sorvane {

class EDatabaseError : public Failure {
 public:
  explicit EDatabaseError(const std::string& message) : Failure("EDatabaseError", message) {}
};

}  // namespace sorvane
