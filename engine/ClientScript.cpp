// Scripts as the standard command-line client reads them.
#include "engine/ClientScript.h"

#include <cctype>

namespace sorvane {

namespace {

// A comment that runs to the end of the script without closing.
constexpr std::size_t kOpenComment = std::string_view::npos - 1;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() <= word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return text[word.size()] == ' ' || text[word.size()] == '\t';
}

// Where a comment starting at i ends (past it), or npos when none starts there.
std::size_t CommentEnd(std::string_view s, std::size_t i) {
  const bool dashes = s.compare(i, 2, "--") == 0 &&
                      (i + 2 == s.size() || static_cast<unsigned char>(s[i + 2]) <= ' ');
  if (s[i] == '#' || dashes) {
    const std::size_t end = s.find('\n', i);
    return end == std::string_view::npos ? s.size() : end + 1;
  }
  // "/*!…*/" and "/*M!…*/" hold statement text that the server reads; they are not comments here.
  if (s.compare(i, 2, "/*") == 0 && s.compare(i, 3, "/*!") != 0 && s.compare(i, 4, "/*M!") != 0) {
    const std::size_t end = s.find("*/", i + 2);
    return end == std::string_view::npos ? kOpenComment : end + 2;
  }
  return std::string_view::npos;
}

// Where a quoted text or name starting at i ends (past its closing quote), or npos when open.
std::size_t QuoteEnd(std::string_view s, std::size_t i) {
  const char quote = s[i];
  for (std::size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] == '\\' && quote != '`') ++j;
    else if (s[j] == quote) return j + 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::vector<std::string>> ScriptStatements(std::string_view s) {
  std::vector<std::string> statements;
  std::string delimiter = ";";
  std::size_t i = 0;
  for (;;) {
    // Between statements: blanks, comments and DELIMITER lines.
    while (i < s.size()) {
      if (IsSpace(s[i])) {
        ++i;
      } else if (const std::size_t end = CommentEnd(s, i); end != std::string_view::npos) {
        if (end == kOpenComment) return std::nullopt;
        i = end;
      } else if ((i == 0 || s[i - 1] == '\n') && StartsWithWord(s.substr(i), "DELIMITER")) {
        std::size_t lineEnd = s.find('\n', i);
        if (lineEnd == std::string_view::npos) lineEnd = s.size();
        std::string_view rest = s.substr(i + 9, lineEnd - i - 9);
        while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
        if (rest.empty()) return std::nullopt;
        delimiter = rest;
        i = lineEnd;
      } else {
        break;
      }
    }
    if (i >= s.size()) return statements;
    const std::size_t start = i;
    while (i < s.size() && s.compare(i, delimiter.size(), delimiter) != 0) {
      if (s[i] == '\'' || s[i] == '"' || s[i] == '`') {
        i = QuoteEnd(s, i);
        if (i == std::string_view::npos) return std::nullopt;
      } else if (const std::size_t end = CommentEnd(s, i); end != std::string_view::npos) {
        if (end == kOpenComment) return std::nullopt;
        i = end;
      } else {
        ++i;
      }
    }
    std::string_view statement = s.substr(start, i - start);
    // The line break that ScriptLine puts between a closing line comment and the delimiter.
    if (i < s.size() && !statement.empty() && statement.back() == '\n' &&
        EndsInLineComment(statement.substr(0, statement.size() - 1)))
      statement.remove_suffix(1);
    statements.emplace_back(statement);
    i += delimiter.size();
  }
}

bool EndsInLineComment(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\'' || s[i] == '"' || s[i] == '`') {
      i = QuoteEnd(s, i);
      if (i == std::string_view::npos) return false;
    } else if (const std::size_t end = CommentEnd(s, i); end != std::string_view::npos) {
      if (end == kOpenComment) return false;
      if (end == s.size() && s[i] != '/') return true;
      i = end;
    } else {
      ++i;
    }
  }
  return false;
}

std::string ScriptLine(std::string_view statement, std::string_view delimiter) {
  // A delimiter after a line comment would be part of the comment: it goes on a line of its own.
  const char* lineBreak = EndsInLineComment(statement) ? "\n" : "";
  return std::string(statement) + lineBreak + std::string(delimiter) + "\n";
}

std::string DelimiterLine(std::string_view delimiter) { return "DELIMITER " + std::string(delimiter) + "\n"; }

}  // namespace sorvane

