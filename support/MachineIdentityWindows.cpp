// This computer's name and address on Windows. The computer's name is the NetBIOS name the
// system keeps apart from the DNS host name, at most 15 characters; the sockets layer has to be
// started before a lookup and stopped after it.
#include "support/MachineIdentity.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "support/WideText.h"

namespace sorvane {

std::string LocalComputerName() {
  // Room for 15 characters and the NUL: a longer name does not fit and gives the empty text.
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &length)) return {};
  return platform::Utf8Text(std::wstring_view(name, length));
}

std::string LocalIpAddress(const std::string& host) {
  WSADATA sockets;
  if (WSAStartup(MAKEWORD(2, 2), &sockets) != 0) return {};
  std::string text;
  char hostName[260] = {};
  if (!host.empty() || gethostname(hostName, sizeof hostName - 1) == 0) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* answer = nullptr;
    if (getaddrinfo(host.empty() ? hostName : host.c_str(), nullptr, &hints, &answer) == 0) {
      char dotted[INET_ADDRSTRLEN] = {};
      const auto* address = reinterpret_cast<const sockaddr_in*>(answer->ai_addr);
      if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted)) text = dotted;
      freeaddrinfo(answer);
    }
  }
  WSACleanup();
  return text;
}

}  // namespace sorvane
