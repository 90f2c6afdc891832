// The text a query sends, rebuilt token by token, and the tables whose details a SELECT fetches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// The query's lines, each followed by CR LF, rebuilt token by token: leading blanks and tabs
// dropped, every run of blanks and tabs between tokens made one blank, "%%" made "%", a
// reference to an unvalued macro ("%name") removed and a parameter reference (":name")
// replaced by NULL. Nothing changes inside quoted strings.
std::string BuildQueryText(const std::vector<std::string>& lines);

// The plain table names of a SELECT's FROM list, in order, written as in the text. Derived
// tables and DUAL are left out: they have no columns or indexes to show.
std::vector<std::string> QueryDetailTables(std::string_view text);

}  // namespace sorvane
