// How a statement's text is made ready to send, and how the client library's messages are cut.
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// The text without leading and trailing characters with codes up to 32.
std::string TrimBlanks(std::string_view text);

// A client-library or server message as the layer passes it on: trimmed, at most 255 characters.
std::string ClientMessage(std::string_view message);

// The text that is sent for a statement: trimmed, and outside quoted strings every tab, LF,
// CR or blank turned into one blank and dropped after a blank. Inside strings nothing changes.
std::string PrepareStatementText(std::string_view text);

// The first word in upper case: leading blanks, tabs, LFs and CRs skipped, ending at the next.
std::string FirstWordUpper(std::string_view text);

}  // namespace sorvane
