// The file names of a backup in the export layout.
#include "engine/BackupFileNames.h"

#include <cstdio>
#include <string>

namespace sorvane {

namespace {

// The longest file name most file systems take, in bytes, less the extension.
constexpr std::size_t kLongestStem = 255 - 4;

bool NeedsEncoding(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code < 32 || code == 127) return true;
  switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
    case '@': case '\'': case '`': case '.':
      return true;
    default:
      return false;
  }
}

// Windows gives these names to devices, whatever extension follows and in any case: a file of
// such a name would be the device, so writing it would lose the table. The backup's names are
// the same on every system, so that a backup moves between them whole.
bool IsDeviceName(std::string_view stem) {
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  std::string name;
  for (char c : stem) name += upper(c);
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL") return true;
  return name.size() == 4 && (name.starts_with("COM") || name.starts_with("LPT")) && name[3] >= '1' && name[3] <= '9';
}

std::string EncodedCharacter(char c) {
  char code[4];
  std::snprintf(code, sizeof code, "@%02x", static_cast<unsigned char>(c));
  return code;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FileStemOfName(std::string_view name) {
  std::string stem;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool encoded = NeedsEncoding(c) || (c == ' ' && i + 1 == name.size()) || (i == 0 && IsDeviceName(name));
    stem += encoded ? EncodedCharacter(c) : std::string(1, c);
  }
  return stem;
}

std::string NameOfFileStem(std::string_view stem) {
  std::string name;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (stem[i] == '@' && i + 2 < stem.size() && HexValue(stem[i + 1]) >= 0 && HexValue(stem[i + 2]) >= 0) {
      name += static_cast<char>(HexValue(stem[i + 1]) * 16 + HexValue(stem[i + 2]));
      i += 2;
    } else {
      name += stem[i];
    }
  }
  return name;
}

std::optional<std::string> FileStemProblem(std::string_view name) {
  if (FileStemOfName(name).size() <= kLongestStem) return std::nullopt;
  return "The name \"" + std::string(name) + "\" is too long for a file name of the backup. Nothing was sent.";
}

}  // namespace sorvane
