// The program's arguments and its console output as UTF-8 text, the way every text of the
// program is kept, on POSIX systems and on Windows.
#pragma once

#include <string>
#include <vector>

namespace sorvane::tool {

// The arguments after the program's name, as UTF-8 texts.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Has the console show the program's UTF-8 output as such.
void ShowUtf8OnConsole();

}  // namespace sorvane::tool
