// The rules every maintenance batch shares: name lists, folders in SQL, failure texts, refused names.
#include "engine/BatchConventions.h"

#include <algorithm>

#include "support/Failure.h"
#include "support/FileUtils.h"

namespace sorvane {

namespace {

bool NeedsQuotes(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return c == ' ' || (code >= 1 && code <= 31) || c == '"' || c == ',';
  });
}

std::string Quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

// The first piece of text that would end a statement, open or close a quoted text or
// identifier, escape a character, or start a comment, when written into SQL unquoted.
std::optional<std::string> UnsafePiece(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return "a control character";
    switch (c) {
      case ';': return "\";\"";
      case '\'': return "a quote";
      case '"': return "a double quote";
      case '`': return "a backquote";
      case '\\': return "a backslash";
      case '#': return "\"#\"";
      default: break;
    }
    const std::string_view pair = text.substr(i, 2);
    if (pair == "--") return "\"--\"";
    if (pair == "/*") return "\"/*\"";
  }
  return std::nullopt;
}

// A name is also a folder or file name of a backup, a dot would qualify it, and a query opened
// on it would take ":" for a parameter and "%" for a macro.
std::optional<std::string> UnsafeNamePiece(std::string_view name) {
  for (const char c : name) {
    if (c == '.') return "a dot";
    if (c == '/' || c == kPathSeparator || c == ':' || c == '%') return "\"" + std::string(1, c) + "\"";
  }
  return UnsafePiece(name);
}

using TPieceFinder = std::optional<std::string> (*)(std::string_view);

std::optional<std::string> Refusal(std::string_view what, std::string_view text, TPieceFinder unsafePiece) {
  const auto piece = unsafePiece(text);
  if (!piece) return std::nullopt;
  return "The " + std::string(what) + " \"" + std::string(text) + "\" holds " + *piece +
         ", which would change the statements sent to the server. Nothing was sent.";
}

}  // namespace

std::string CommaJoin(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += NeedsQuotes(names[i]) || (names.size() == 1 && names[i].empty()) ? Quoted(names[i]) : names[i];
  }
  return out;
}

std::string SqlFolderPath(std::string_view folder) {
  std::string out(folder);
  std::replace(out.begin(), out.end(), kPathSeparator, '/');
  return out;
}

std::string FailureText(const std::exception& failure, std::string_view suffix) {
  const auto* known = dynamic_cast<const Failure*>(&failure);
  const std::string kind = known ? known->Kind() : "Exception";
  return kind + "--" + failure.what() + std::string(suffix);
}

std::optional<std::string> RefusalOfDatabaseName(std::string_view name) {
  return Refusal("database name", name, UnsafeNamePiece);
}

std::optional<std::string> RefusalOfTableName(std::string_view name) {
  return Refusal("table name", name, UnsafeNamePiece);
}

std::optional<std::string> RefusalOfFolder(std::string_view folder) { return Refusal("folder", folder, UnsafePiece); }

std::optional<std::string> RefusalOfQuotedFolder(std::string_view folder) {
  return Refusal("folder", folder, [](std::string_view text) -> std::optional<std::string> {
    if (text.find('\\') != std::string_view::npos) return "a backslash";
    return std::nullopt;
  });
}

}  // namespace sorvane
