// Scripts as the standard command-line client reads them: the files of a backup are written so
// that `mariadb DB < FILE` replays them, and the restore reads them back by the same rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// The statements of a script, each exactly as it stands between its start and its delimiter.
// A "DELIMITER x" line between statements changes the delimiter; quoted texts ('…', "…", with
// backslash escapes) and quoted names (`…`) never end a statement; comments between statements
// are dropped, comments inside one are kept. Nothing when a quote or a comment is left open.
std::optional<std::vector<std::string>> ScriptStatements(std::string_view script);

// True when the statement ends with a "--" or "#" comment (its line break, if any, included).
bool EndsInLineComment(std::string_view statement);
// A statement written for such a script, with its delimiter and a line break; after a closing
// line comment the delimiter goes on a line of its own (which ScriptStatements takes off again).
std::string ScriptLine(std::string_view statement, std::string_view delimiter = ";");
// The text that switches a script to another delimiter.
std::string DelimiterLine(std::string_view delimiter);

}  // namespace sorvane
