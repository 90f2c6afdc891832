// This computer's name and address on POSIX systems, where the computer's name is its host name
// and the resolver needs nothing started first.
#include "support/MachineIdentity.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <climits>

namespace sorvane {

namespace {

// The longest name the program has ever shown: longer ones are not cut but left out.
constexpr std::size_t kMaxComputerNameLength = 15;

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

}  // namespace

std::string LocalComputerName() {
  const std::string name = HostName();
  return name.size() <= kMaxComputerNameLength ? name : std::string();
}

std::string LocalIpAddress(const std::string& host) {
  const std::string name = host.empty() ? HostName() : host;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* answer = nullptr;
  if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0) return {};
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
  const bool written = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
  freeaddrinfo(answer);
  return written ? text : "";
}

}  // namespace sorvane
