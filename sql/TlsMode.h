// Whether and how the connection is encrypted, and what a connect that TLS refused says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

enum class TTlsMode {
  Off,        // never asks for TLS
  Preferred,  // TLS when the server offers it, without checking its certificate
  Required,   // TLS or no connection, without checking the certificate
  Verify,     // TLS or no connection, the certificate checked against a CA file and the host name
};

inline constexpr TTlsMode kDefaultTlsMode = TTlsMode::Preferred;
// The names as the settings file and sorvane-tool take them, for messages.
inline constexpr char kTlsModeNames[] = "off, preferred, required or verify";

// The mode of that name, without regard to case; nothing for any other text.
std::optional<TTlsMode> TlsModeNamed(std::string_view name);
std::string TlsModeName(TTlsMode mode);

// A mode that insists on TLS met a server that offers none.
std::string UnencryptedRefusal(TTlsMode mode, const std::string& host);

// The message of a failed connect: a TLS failure said in one sentence of the program's, the
// client library's reason in brackets after it; any other failure is the library's message.
// caFile empty: the system's trusted certificates.
std::string ConnectFailureText(TTlsMode mode, const std::string& host, const std::string& caFile,
                               unsigned errorNumber, const std::string& libraryMessage);

}  // namespace sorvane
