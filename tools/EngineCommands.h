// sorvane-tool's face of the maintenance engine.
#pragma once

#include <string>
#include <vector>

namespace sorvane::tool {

// Runs an engine command: the command's name first, then its operands, with the connection
// options (--host, --login, --password-file, --password-env, -p, --ini) and --monitor anywhere.
// 0 when every step succeeded, 1 when one failed, 2 for a command line that is wrong.
int RunEngine(const std::vector<std::string>& args);

// True for an option of the engine commands that is followed by its value (--host H, …).
bool TakesValue(const std::string& option);

// True when the arguments hold a connection option or --monitor: "exec" and "query" then run
// on the server instead of showing the text that would be sent.
bool HasConnectionOption(const std::vector<std::string>& args);

}  // namespace sorvane::tool
