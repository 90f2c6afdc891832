// Cuts a batch text into statements by MySQL's lexical rules for quotes and comments.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvane {

enum class TTokenKind {
  EndOfText,
  LineEndCr,
  LineEndLf,
  Comment,
  Bracket,
  Separator,
  Operator,
  String,
  Word,
  Integer,
  Decimal,
  Other,
};

struct TToken {
  TTokenKind kind;
  std::string_view text;  // exactly as in the batch text; valid while the scanner lives
};

// One scanner per run over one batch text. Line-end tokens are shown, comments are not,
// and string tokens keep their quotes.
class TSqlScanner {
 public:
  explicit TSqlScanner(std::string text);

  // The next statement, its ";" not included; empty when there is none, which ends a batch.
  std::string ExtractStatement();

  // The next token, comments dropped, line ends kept.
  TToken ReadToken();

  // Where the last extracted statement's stretch began (1-based), how many characters it took
  // with its ";", and its first line (1-based, counted at CR).
  std::size_t StmtStartPos() const { return stmtStartPos_; }
  std::size_t StmtLength() const { return stmtLength_; }
  std::size_t StmtStartLine() const { return stmtStartLine_; }

 private:
  TToken ReadRawToken();
  TToken Take(TTokenKind kind, std::size_t start) const;
  // Consumes tabs, LFs and blanks; answers how many.
  std::size_t SkipStatementBlanks();

  std::string text_;
  std::size_t pos_ = 0;  // 0-based
  std::size_t line_ = 1;
  std::size_t stmtStartPos_ = 0;
  std::size_t stmtLength_ = 0;
  std::size_t stmtStartLine_ = 1;
};

}  // namespace sorvane
