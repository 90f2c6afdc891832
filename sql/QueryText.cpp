// The text a query sends, rebuilt token by token, and the tables whose details a SELECT fetches.
#include "sql/QueryText.h"

#include <algorithm>
#include <array>

#include "sql/TextLines.h"

namespace sorvane {

namespace {

// Blank is one blank or tab, Delimiter one character from IsDelimiter (CR and LF included), String
// one quoted string, and Run a stretch of other characters.
enum class TKind { Blank, Delimiter, String, Run };

struct TQueryToken {
  TKind kind;
  std::string_view text;
};

bool IsDelimiter(char c) {
  // Quotes are not in the set: QueryTokens checks them first, and they end a Run.
  static constexpr std::string_view kDelimiters = " .:;,+-<>/*%^=()[]|&~#$\\{}!?\n\r\t`@";
  return kDelimiters.find(c) != std::string_view::npos;
}

// A quoted string (a quote directly after a backslash does not close it), one delimiter
// character, or a run of other characters.
std::vector<TQueryToken> QueryTokens(std::string_view text) {
  // The tokens are views into text, so text must outlive them.
  std::vector<TQueryToken> tokens;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char c = text[pos++];
    TKind kind = TKind::Run;
    if (c == '\'' || c == '"') {
      kind = TKind::String;
      while (pos < text.size() && !(text[pos] == c && text[pos - 1] != '\\')) ++pos;
      if (pos < text.size()) ++pos;
    } else if (c == ' ' || c == '\t') {
      kind = TKind::Blank;
    } else if (IsDelimiter(c)) {
      kind = TKind::Delimiter;
    } else {
      while (pos < text.size() && !IsDelimiter(text[pos]) && text[pos] != '\'' && text[pos] != '"') ++pos;
    }
    tokens.push_back({kind, text.substr(start, pos - start)});
  }
  return tokens;
}

bool IsName(const TQueryToken& token) {
  // A Run is never empty; one starting with a digit is a number, so ":1" is left as it is.
  return token.kind == TKind::Run && !(token.text[0] >= '0' && token.text[0] <= '9');
}

// Compares case-insensitively for ASCII letters only; upperWord must already be in upper case.
bool EqualsWord(std::string_view text, std::string_view upperWord) {
  return text.size() == upperWord.size() &&
         std::equal(text.begin(), text.end(), upperWord.begin(), [](char a, char b) {
           return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
         });
}

template <std::size_t N>
bool IsOneOf(const TQueryToken& token, const std::array<std::string_view, N>& words) {
  return token.kind == TKind::Run &&
         std::any_of(words.begin(), words.end(), [&](std::string_view w) { return EqualsWord(token.text, w); });
}

constexpr std::array<std::string_view, 13> kFromListEnds = {
    "WHERE", "INTO", "GROUP", "ORDER", "HAVING", "PROCEDURE", "LIMIT",
    "START", "COMPUTE", "OPTION", "UNION", "INTERSECT", "EXCEPT"};
constexpr std::array<std::string_view, 9> kJoinWords = {
    "LEFT", "RIGHT", "NATURAL", "JOIN", "USING", "INNER", "OUTER", "CROSS", "STRAIGHT_JOIN"};

// The table name an item of the FROM list starts with: names, dots and back-quoted parts
// written together; empty for a derived table or anything else.
std::string ItemTable(const std::vector<TQueryToken>& item) {
  std::size_t i = 0;
  while (i < item.size() && (item[i].kind == TKind::Blank || item[i].text == "\r" || item[i].text == "\n")) ++i;
  std::string name;
  while (i < item.size()) {
    const TQueryToken& token = item[i];
    // Everything up to the closing back quote is taken, blanks included, so `my table`.t gives
    // "`my table`.t"; a back quote that never closes gives no name.
    if (token.text == "`") {
      std::size_t close = i + 1;
      while (close < item.size() && item[close].text != "`") ++close;
      if (close == item.size()) return {};
      for (; i <= close; ++i) name += item[i].text;
      continue;
    }
    // The name ends at the first blank, bracket or other delimiter except a dot, so "t1 AS a"
    // gives "t1" and "(SELECT …)" gives nothing.
    if (token.kind != TKind::Run && token.text != ".") break;
    name += token.text;
    ++i;
  }
  return EqualsWord(name, "DUAL") ? std::string() : name;
}

}  // namespace

std::string BuildQueryText(const std::vector<std::string>& lines) {
  // Joining with CR LF keeps line ends as Delimiter tokens, so they are copied rather than folded
  // into blanks.
  const std::string text = JoinLinesCrLf(lines);
  const std::vector<TQueryToken> tokens = QueryTokens(text);
  std::string built;
  built.reserve(text.size());
  bool blankPending = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TQueryToken& token = tokens[i];
    if (token.kind == TKind::Blank) {
      // A blank before anything was written is dropped; a later one is held until the next piece
      // is written.
      blankPending = !built.empty();
      continue;
    }
    const TQueryToken* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    std::string_view piece = token.text;
    // "%%" keeps the first "%" as the piece and skips the second.
    if (token.text == "%" && next != nullptr && next->text == "%") {
      ++i;
    } else if (token.text == "%" && next != nullptr && IsName(*next)) {
      piece = {};  // an unvalued macro reference
      ++i;
    } else if (token.text == ":" && next != nullptr && IsName(*next)) {
      piece = "NULL";  // an unvalued parameter reference
      ++i;
    }
    // A removed macro writes nothing and keeps any pending blank, so "a %m b" gives "a b".
    if (piece.empty()) continue;
    if (blankPending) built += ' ';
    blankPending = false;
    built += piece;
  }
  return built;
}

std::vector<std::string> QueryDetailTables(std::string_view text) {
  const std::vector<TQueryToken> tokens = QueryTokens(text);
  // Parentheses are counted so that a FROM inside a subquery is passed over: "SELECT (SELECT 1
  // FROM t) FROM u" finds the FROM before u.
  int depth = 0;
  std::size_t i = 0;
  for (; i < tokens.size(); ++i) {
    if (tokens[i].text == "(") ++depth;
    if (tokens[i].text == ")") --depth;
    if (depth == 0 && tokens[i].kind == TKind::Run && EqualsWord(tokens[i].text, "FROM")) break;
  }
  std::vector<std::string> tables;
  std::vector<TQueryToken> item;
  auto endItem = [&] {
    std::string table = ItemTable(item);
    if (!table.empty()) tables.push_back(std::move(table));
    item.clear();
  };
  // The ++i steps past FROM; when there was no FROM, i is already past the end and no table is
  // found.
  for (++i; i < tokens.size(); ++i) {
    const TQueryToken& token = tokens[i];
    if (token.text == "(") ++depth;
    // A ")" that falls below zero closes the parenthesis the whole SELECT stands in, so the list
    // ends there.
    if (token.text == ")" && --depth < 0) break;
    if (depth == 0 && (token.text == ";" || IsOneOf(token, kFromListEnds))) break;
    // A join word ends an item just as a comma does. An ON condition stays in the next item, but
    // ItemTable stops at the blank after the name, so "a LEFT JOIN b ON a.x = b.x" gives a and b.
    if (depth == 0 && (token.text == "," || IsOneOf(token, kJoinWords))) {
      endItem();
    } else {
      item.push_back(token);
    }
  }
  // Closes the last item, which no comma or join word ended.
  endItem();
  return tables;
}

}  // namespace sorvane
