// Whether and how the connection is encrypted, and what a connect that TLS refused says.
#include "sql/TlsMode.h"

#include <strings.h>

namespace sorvane {

namespace {

// The client library's number for every TLS failure of a connect.
constexpr unsigned kTlsConnectError = 2026;

struct TModeName {
  TTlsMode mode;
  const char* name;
};
constexpr TModeName kModes[] = {{TTlsMode::Off, "off"},
                                {TTlsMode::Preferred, "preferred"},
                                {TTlsMode::Required, "required"},
                                {TTlsMode::Verify, "verify"}};

bool Holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The library's words for a certificate issued for another name: its own after OpenSSL's or
// GnuTLS's check, the system's text of CERT_E_CN_NO_MATCH after Windows' (Schannel) check, whose
// error code itself is cut off the library's message.
bool IsHostNameMismatch(const std::string& libraryMessage) {
  return Holds(libraryMessage, "Validation of SSL server certificate failed") ||
         Holds(libraryMessage, "The certificate's CN name does not match the passed value");
}

}  // namespace

std::optional<TTlsMode> TlsModeNamed(std::string_view name) {
  for (const auto& m : kModes)
    if (name.size() == std::char_traits<char>::length(m.name) && strncasecmp(name.data(), m.name, name.size()) == 0)
      return m.mode;
  return std::nullopt;
}

std::string TlsModeName(TTlsMode mode) {
  for (const auto& m : kModes)
    if (m.mode == mode) return m.name;
  return {};
}

std::string UnencryptedRefusal(TTlsMode mode, const std::string& host) {
  return "The server " + host + " does not offer TLS, and the TLS mode " + TlsModeName(mode) +
         " does not connect without it.";
}

std::string ConnectFailureText(TTlsMode mode, const std::string& host, const std::string& caFile,
                               unsigned errorNumber, const std::string& libraryMessage) {
  if (errorNumber != kTlsConnectError || mode == TTlsMode::Off) return libraryMessage;
  // The library's own words tell the causes apart; its message follows as the reason.
  const std::string reason = " (" + libraryMessage + ").";
  if (Holds(libraryMessage, "server does not support it")) return UnencryptedRefusal(mode, host);
  if (mode != TTlsMode::Verify) return "The TLS handshake with the server " + host + " failed" + reason;
  if (IsHostNameMismatch(libraryMessage))
    return "The certificate of the server " + host + " is not issued for the host name " + host + reason;
  return "The certificate of the server " + host + " does not verify against " +
         (caFile.empty() ? "the system's trusted certificates" : "the CA file " + caFile) + reason;
}

}  // namespace sorvane
