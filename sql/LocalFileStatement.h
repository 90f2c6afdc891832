// Which local file a statement asks the client to send (LOAD DATA LOCAL INFILE 'name' …).
#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// The file named by a LOAD DATA or LOAD XML … LOCAL INFILE statement, with the string
// literal's escapes resolved as the server resolves them; empty for any other statement.
std::string LocalFileNamedIn(std::string_view statement);

}  // namespace sorvane
