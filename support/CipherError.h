// The failure of the password cipher: a damaged stored text.
#pragma once

#include <string>

#include "support/Failure.h"

namespace sorvane {

class ECipherError : public Failure {
 public:
  explicit ECipherError(const std::string& message) : Failure("ECipherError", message) {}
};

}  // namespace sorvane
