// The failure of the SQL execution layer: every refusal by the server or the client library.
#pragma once

#include <string>

#include "support/Failure.h"

namespace sorvane {

class EDatabaseError : public Failure {
 public:
  // errorNumber: the client library's number for the error; 0 when the layer raised it itself.
  explicit EDatabaseError(const std::string& message, unsigned errorNumber = 0)
      : Failure("EDatabaseError", message), errorNumber_(errorNumber) {}

  // True when the client library failed rather than the server refusing: no server could be
  // reached, or it went away (the standard client error numbers 2000 to 2999).
  bool FromClientLibrary() const { return errorNumber_ >= 2000 && errorNumber_ < 3000; }
  unsigned ErrorNumber() const { return errorNumber_; }

 private:
  unsigned errorNumber_;
};

}  // namespace sorvane
