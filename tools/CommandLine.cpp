// The arguments and the console's character set, on POSIX systems and on Windows.
#include "tools/CommandLine.h"

#ifdef _WIN32
#include <cstdlib>

#include <windows.h>
#include <shellapi.h>

#include "support/WideText.h"
#endif

namespace sorvane::tool {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
#ifdef _WIN32
  // Windows hands the arguments over in UTF-16; argv holds them in the ANSI code page, which
  // cannot hold most names (a database named "表"), so they are read again as the system keeps them.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(platform::Utf8Text(wide[i]));
    LocalFree(wide);
    return args;
  }
#endif
  // POSIX passes the bytes as they were typed: UTF-8 on a UTF-8 terminal.
  return std::vector<std::string>(argv + 1, argv + argc);
}

void ShowUtf8OnConsole() {
#ifdef _WIN32
  // A console shows bytes in its own code page, the OEM one unless told otherwise. The console is
  // the shell's too, so its own code page comes back when the program ends.
  static const UINT shellCodePage = GetConsoleOutputCP();
  if (shellCodePage == 0 || !SetConsoleOutputCP(CP_UTF8)) return;
  std::atexit([] { SetConsoleOutputCP(shellCodePage); });
#endif
}

}  // namespace sorvane::tool
