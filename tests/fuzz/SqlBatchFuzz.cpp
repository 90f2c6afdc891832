// Fuzzes how a typed text or a script becomes statements: its lines, the batch text, the
// scanner's cut and the text sent for each statement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sql/SqlScanner.h"
#include "sql/StatementText.h"
#include "sql/TextLines.h"
#include "tests/fuzz/FuzzCheck.h"

namespace sorvane::fuzz {
namespace {

// The bytes a reader sees: everything above the blank. Whitespace runs are the one thing the
// scanner and the sender may rewrite outside strings.
std::string Visible(std::string_view text) {
  std::string visible;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > ' ') visible += c;
  }
  return visible;
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

bool HoldsComment(std::string_view text) {
  return text.find('#') != std::string_view::npos || text.find("--") != std::string_view::npos;
}

void CheckLines(const std::string& text) {
  const auto lines = SplitLines(text);
  std::size_t bytes = 0;
  for (const auto& line : lines) {
    Require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
            "a line holds no line break and no NUL");
    bytes += line.size();
  }
  Require(bytes <= text.size(), "the lines hold no more bytes than the text");
  Require(SplitLines(JoinLinesCrLf(lines)) == lines, "lines joined with CR LF split into the same lines");
}

// Walks the whole text, past empty statements too, checking each statement against its stretch.
void CheckStatements(const std::string& text) {
  const bool commentFree = !HoldsComment(text);
  TSqlScanner scanner(text);
  std::size_t previousEnd = 0;
  while (true) {
    const std::string statement = scanner.ExtractStatement();
    Require(scanner.StmtStartPos() >= 1, "a statement's start position counts from 1");
    const std::size_t start = scanner.StmtStartPos() - 1;
    const std::size_t length = scanner.StmtLength();
    Require(start >= previousEnd && start + length <= text.size(), "statements follow each other inside the text");
    const std::string_view stretch = std::string_view(text).substr(start, length);
    const std::string visible = Visible(statement);
    const std::string visibleStretch = Visible(stretch);
    Require(IsSubsequence(visible, visibleStretch), "a statement holds only bytes of its stretch, in order");
    if (commentFree) {
      Require(visible == visibleStretch || visible + ';' == visibleStretch,
              "without comments a statement is its stretch up to the semicolon");
    }
    const std::string sent = PrepareStatementText(statement);
    Require(Visible(sent) == visible && sent.size() <= statement.size(),
            "the text sent only trims and collapses whitespace");
    if (statement.empty() && start + length == text.size()) break;
    Require(length > 0, "each statement takes at least one character");
    previousEnd = start + length;
  }
}

}  // namespace
}  // namespace sorvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvane;
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::CheckLines(text);
  fuzz::CheckStatements(text);                              // a text typed into the console
  fuzz::CheckStatements(JoinLinesCrLf(SplitLines(text)));  // a script file as the batch runner reads it
  return 0;
}
