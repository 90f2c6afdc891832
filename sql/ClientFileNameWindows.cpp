// On Windows the client library opens its files with the ANSI calls, which read a name in the
// system's ANSI code page, not in UTF-8: the name is given in that code page, or, when the code
// page lacks one of its characters, as the file's short name, which is ASCII.
#include "sql/ClientFileName.h"

#include <windows.h>

#include "support/WideText.h"

namespace sorvane {

namespace {

// The name in the ANSI code page; nothing when a character has no place there.
bool InAnsiCodePage(const std::wstring& name, std::string& ansi) {
  BOOL lost = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()),
                                       nullptr, 0, nullptr, &lost);
  if (lost || size <= 0) return false;
  ansi.assign(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), static_cast<int>(name.size()), ansi.data(), size,
                      nullptr, &lost);
  return !lost;
}

}  // namespace

std::string ClientLibraryFileName(const std::string& path) {
  const std::wstring name = platform::WideText(path);
  std::string ansi;
  if (InAnsiCodePage(name, ansi)) return ansi;
  std::wstring shortName(MAX_PATH, L'\0');
  const DWORD length = GetShortPathNameW(name.c_str(), shortName.data(), static_cast<DWORD>(shortName.size()));
  shortName.resize(length < shortName.size() ? length : 0);
  // A file without a short name keeps its own: the library then says it cannot open it.
  return InAnsiCodePage(shortName, ansi) && !shortName.empty() ? ansi : path;
}

}  // namespace sorvane
