// How a statement's text is made ready to send.
#include "sql/StatementText.h"

namespace sorvane {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string TrimBlanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

// The text is trimmed before it is cut to 255 characters, so blanks at the ends do not count
// toward the limit.
std::string ClientMessage(std::string_view message) { return TrimBlanks(message).substr(0, 255); }

std::string PrepareStatementText(std::string_view text) {
  const std::string trimmed = TrimBlanks(text);
  std::string sent;
  sent.reserve(trimmed.size());
  char quote = 0;  // the quote character of the string we are in, 0 outside strings
  char previous = 0;
  for (char c : trimmed) {
    if (quote != 0) {
      // A quote right after a backslash does not close the string.
      if (c == quote && previous != '\\') quote = 0;
      sent += c;
    } else if (IsSpace(c)) {
      // "a \t\r\n b" gives "a b"; there is no leading blank because the text was trimmed first.
      if (sent.empty() || sent.back() != ' ') sent += ' ';
    } else {
      // A quote right after a backslash does not open a string.
      if ((c == '\'' || c == '"') && previous != '\\') quote = c;
      sent += c;
    }
    previous = c;
  }
  return sent;
}

// Text that is empty or holds only whitespace gives an empty word; only ASCII letters are raised
// to upper case.
std::string FirstWordUpper(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsSpace(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !IsSpace(text[end])) ++end;
  std::string word(text.substr(begin, end - begin));
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return word;
}

}  // namespace sorvane
