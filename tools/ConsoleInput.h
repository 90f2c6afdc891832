// Reading from the console: line ends, and passwords typed without echo.
#pragma once

#include <string>

namespace sorvane::tool {

// Drops the CR that a CR LF line end leaves after std::getline.
void StripLineEnd(std::string& line);

// One line of standard input, not echoed when it is a terminal (a prompt goes to standard error).
std::string ReadPassword();

}  // namespace sorvane::tool
