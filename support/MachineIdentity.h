// Who this computer is on the network: its name and its address, as the window's labels show them.
#pragma once

#include <string>

namespace sorvane {

// This computer's network name; the empty text when it is unknown or longer than 15 characters.
std::string LocalComputerName();

// The first IPv4 address of `host` (this computer when empty) in dotted decimal; the empty
// text when the name does not resolve to one.
std::string LocalIpAddress(const std::string& host);

}  // namespace sorvane
