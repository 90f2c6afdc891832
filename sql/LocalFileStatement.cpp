// Which local file a statement asks the client to send.
#include "sql/LocalFileStatement.h"

#include <algorithm>
#include <initializer_list>

namespace sorvane {

namespace {

// Reads the statement forward, one word or literal at a time; comments are not skipped, so a
// statement that begins with one yields no file.
class TWordReader {
 public:
  explicit TWordReader(std::string_view text) : text_(text) {}

  // Consumes the next word when it is one of the given (upper-case) words.
  bool Accept(std::initializer_list<std::string_view> words) {
    SkipSpace();
    std::size_t end = pos_;
    while (end < text_.size() && IsWordChar(text_[end])) ++end;
    const std::string_view word = text_.substr(pos_, end - pos_);
    const bool found = std::any_of(words.begin(), words.end(), [&](std::string_view w) {
      return std::equal(word.begin(), word.end(), w.begin(), w.end(),
                        [](char a, char b) { return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b; });
    });
    // On a mismatch the position stays, so the next Accept tests the same word, which lets an
    // optional word such as LOW_PRIORITY be tried and passed over.
    if (found) pos_ = end;
    return found;
  }

  // A quoted string literal with backslash escapes and doubled quotes resolved.
  std::string Literal() {
    SkipSpace();
    // No opening quote means no file name.
    if (pos_ >= text_.size() || (text_[pos_] != '\'' && text_[pos_] != '"')) return {};
    const char quote = text_[pos_++];
    std::string value;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == quote) {
        // A doubled quote stands for one, so 'it''s' reads as it's.
        if (pos_ < text_.size() && text_[pos_] == quote) {
          value += quote;
          ++pos_;
          continue;
        }
        return value;
      }
      if (c == '\\' && pos_ < text_.size()) {
        value += Unescaped(text_[pos_++]);
        continue;
      }
      value += c;
    }
    return {};  // unclosed: the server refuses the statement anyway
  }

 private:
  static bool IsWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  }

  static std::string Unescaped(char c) {
    switch (c) {
      case '0': return std::string(1, '\0');
      case 'b': return "\b";
      case 'n': return "\n";
      case 'r': return "\r";
      case 't': return "\t";
      case 'Z': return "\x1a";
      // Backslash-percent and backslash-underscore keep their backslash; any other unlisted
      // escaped character stands for itself.
      case '%': return "\\%";
      case '_': return "\\_";
      default: return std::string(1, c);
    }
  }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n')) {
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// "load data low_priority local infile 'a.csv' into table t" gives a.csv; without LOCAL, or with
// no quoted name after INFILE, the answer is empty.
std::string LocalFileNamedIn(std::string_view statement) {
  TWordReader reader(statement);
  if (!reader.Accept({"LOAD"}) || !reader.Accept({"DATA", "XML"})) return {};
  reader.Accept({"LOW_PRIORITY", "CONCURRENT"});
  if (!reader.Accept({"LOCAL"}) || !reader.Accept({"INFILE"})) return {};
  return reader.Literal();
}

}  // namespace sorvane
