// Cuts a batch text into statements by MySQL's lexical rules for quotes and comments.
#include "sql/SqlScanner.h"

#include <array>

namespace sorvane {

namespace {

enum TCharClass : unsigned char { kOther, kBlank, kBracket, kSeparator, kOperator, kQuote, kWordChar };

// Built at compile time; bytes 128 to 255 and all control characters except tab stay kOther.
constexpr std::array<TCharClass, 256> MakeClasses() {
  std::array<TCharClass, 256> classes{};
  for (auto& c : classes) c = kOther;
  classes[' '] = classes['\t'] = kBlank;
  for (unsigned char c : std::string_view("()[]{}")) classes[c] = kBracket;
  for (unsigned char c : std::string_view(",:;")) classes[c] = kSeparator;
  for (unsigned char c : std::string_view("~!%?|=+-<>/*^@")) classes[c] = kOperator;
  classes['\''] = classes['"'] = kQuote;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c + 'a' - 'A'] = kWordChar;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kWordChar;
  // Because the dot is a word character, db.table and 3.14 each form one token.
  classes['_'] = classes['$'] = classes['.'] = kWordChar;
  return classes;
}

constexpr std::array<TCharClass, 256> kClasses = MakeClasses();

// The cast keeps bytes above 127 from giving a negative index.
TCharClass ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

}  // namespace

TSqlScanner::TSqlScanner(std::string text) : text_(std::move(text)) {}

TToken TSqlScanner::Take(TTokenKind kind, std::size_t start) const {
  // The view points into text_, so it is valid only while the scanner lives.
  return {kind, std::string_view(text_).substr(start, pos_ - start)};
}

TToken TSqlScanner::ReadRawToken() {
  const std::size_t size = text_.size();
  while (pos_ < size && ClassOf(text_[pos_]) == kBlank) ++pos_;
  const std::size_t start = pos_;
  if (pos_ >= size) return Take(TTokenKind::EndOfText, start);
  const char c = text_[pos_++];
  // Lines are counted at CR only, so an LF alone does not change line_.
  if (c == '\n') return Take(TTokenKind::LineEndLf, start);
  if (c == '\r') {
    ++line_;
    return Take(TTokenKind::LineEndCr, start);
  }
  // A comment starts at "#" or "--" (no blank needed after it) and runs through the next CR, which
  // it consumes and counts as a line; without a CR it runs to the end of the text.
  if (c == '#' || (c == '-' && pos_ < size && text_[pos_] == '-')) {
    const std::size_t cr = text_.find('\r', pos_);
    if (cr == std::string::npos) {
      pos_ = size;
    } else {
      pos_ = cr + 1;
      ++line_;
    }
    return Take(TTokenKind::Comment, start);
  }
  switch (ClassOf(c)) {
    case kBracket:
      return Take(TTokenKind::Bracket, start);
    case kSeparator:
      return Take(TTokenKind::Separator, start);
    case kOperator:
      // Only ">=", "<=" and "<>" are read as two characters; "!=" becomes two tokens.
      if (pos_ < size && ((c == '>' && text_[pos_] == '=') ||
                          (c == '<' && (text_[pos_] == '=' || text_[pos_] == '>')))) {
        ++pos_;
      }
      return Take(TTokenKind::Operator, start);
    case kQuote: {
      // A quote directly after a backslash stays inside the string; every other backslash is
      // an ordinary character.
      while (pos_ < size) {
        const std::size_t q = text_.find(c, pos_);
        if (q == std::string::npos) {
          pos_ = size;
          break;
        }
        pos_ = q + 1;
        // q is at least 1 because pos_ is already past the opening quote. A quote after a
        // backslash makes the search go on; a string that never closes runs to the end of the
        // text.
        if (text_[q - 1] != '\\') break;
      }
      return Take(TTokenKind::String, start);
    }
    case kWordChar: {
      bool hasDot = c == '.';
      while (pos_ < size && ClassOf(text_[pos_]) == kWordChar) hasDot |= text_[pos_++] == '.';
      // A token starting with a digit is a number: "42" is an Integer and "3.14" a Decimal.
      if (c < '0' || c > '9') return Take(TTokenKind::Word, start);
      return Take(hasDot ? TTokenKind::Decimal : TTokenKind::Integer, start);
    }
    default:
      return Take(TTokenKind::Other, start);
  }
}

TToken TSqlScanner::ReadToken() {
  TToken token = ReadRawToken();
  while (token.kind == TTokenKind::Comment) token = ReadRawToken();
  return token;
}

std::size_t TSqlScanner::SkipStatementBlanks() {
  const std::size_t start = pos_;
  while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n')) ++pos_;
  return pos_ - start;
}

std::string TSqlScanner::ExtractStatement() {
  std::string statement;
  SkipStatementBlanks();
  // The 1-based position of the first character after the skipped blanks, tabs and LFs.
  stmtStartPos_ = pos_ + 1;
  stmtStartLine_ = line_;
  TToken token = ReadToken();
  while (token.kind == TTokenKind::LineEndCr || token.kind == TTokenKind::LineEndLf) token = ReadToken();
  while (token.kind != TTokenKind::EndOfText && token.text != ";") {
    // An LF token, such as one right after a comment that ended at its CR, becomes a blank, or
    // stays an LF when a blank comes just before it.
    if (token.kind == TTokenKind::LineEndLf) {
      const bool afterBlank = !statement.empty() && (statement.back() == ' ' || statement.back() == '\t');
      statement += afterBlank ? '\n' : ' ';
    } else {
      statement += token.text;
    }
    // A run of blanks, tabs and LFs after a token becomes one blank.
    if (SkipStatementBlanks() > 0) statement += ' ';
    token = ReadToken();
  }
  // pos_ is past the ";" here, or at the end of the text. For "SELECT 1;" the start is 1 and pos_
  // is 9, so the length is 9.
  stmtLength_ = pos_ + 1 - stmtStartPos_;
  return statement;
}

}  // namespace sorvane
