// The application's default error box text.
#include "app/DefaultErrorBox.h"

namespace sorvane {

std::string DefaultErrorText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
    return message + ".";
  return message;
}

}  // namespace sorvane
