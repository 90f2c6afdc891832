// How the export layout writes names into statements: every identifier in backquotes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// `name`, a backquote inside it doubled: any name the server allows stands for itself.
std::string QuoteName(std::string_view name);
// `a`,`b`: a column list as the statements that move rows name it.
std::string QuoteNames(const std::vector<std::string>& names);
// The names of such a list read back; nothing when the text is not one.
std::optional<std::vector<std::string>> UnquoteNames(std::string_view text);
// 'text', a quote inside it doubled, as a string literal for the server (for texts without "\").
std::string QuoteText(std::string_view text);
// A name as a text literal to compare with the names information_schema holds; written in
// hexadecimal, so that no character of the name (a quote, a backslash) reads as syntax.
std::string NameAsText(std::string_view name);

}  // namespace sorvane
