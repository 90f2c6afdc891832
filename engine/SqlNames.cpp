// How the export layout writes names into statements: every identifier in backquotes.
#include "engine/SqlNames.h"

#include "support/FileDigest.h"

namespace sorvane {

namespace {

std::string Quoted(std::string_view text, char quote) {
  std::string out(1, quote);
  for (const char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  return out + quote;
}

}  // namespace

std::string QuoteName(std::string_view name) { return Quoted(name, '`'); }

std::string QuoteNames(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ",") + QuoteName(name);
  return out;
}

std::optional<std::vector<std::string>> UnquoteNames(std::string_view text) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!names.empty()) {
      if (text[i] != ',') return std::nullopt;
      ++i;
    }
    if (i >= text.size() || text[i] != '`') return std::nullopt;
    std::string name;
    for (++i;; ++i) {
      if (i >= text.size()) return std::nullopt;
      if (text[i] != '`') {
        name += text[i];
      } else if (i + 1 < text.size() && text[i + 1] == '`') {
        name += '`';
        ++i;
      } else {
        break;
      }
    }
    ++i;
    names.push_back(std::move(name));
  }
  if (names.empty()) return std::nullopt;
  return names;
}

std::string QuoteText(std::string_view text) {
  // The texts quoted here hold no backslash, whose meaning depends on the session's sql_mode:
  // folders with one are refused and file names encode it.
  return Quoted(text, '\'');
}

std::string NameAsText(std::string_view name) {
  return "CONVERT(X'" + HexDigits(reinterpret_cast<const unsigned char*>(name.data()), name.size()) +
         "' USING utf8mb4)";
}

}  // namespace sorvane
