// The rules every maintenance batch shares: name lists, folders in SQL, failure texts, refused names.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// Joins names with "," and no blanks; a name holding a blank, a control character,
// a double quote or a comma is written in double quotes with inner quotes doubled.
std::string CommaJoin(const std::vector<std::string>& names);

// A folder as the server is told it: native separators written as "/".
std::string SqlFolderPath(std::string_view folder);

// Kind name, "--", message and the operation's suffix, as a caught failure is shown.
std::string FailureText(const std::exception& failure, std::string_view suffix = {});

// What a name or folder may not hold, since it goes into a statement as it stands.
// Gives the message to show when the text would change what the statement means. A name holds
// no dot either (it would name another database's table), no path separator (it becomes part of
// a folder or file name), and no ":" or "%" (a query would read a parameter or a macro there).
std::optional<std::string> RefusalOfDatabaseName(std::string_view name);
std::optional<std::string> RefusalOfTableName(std::string_view name);
std::optional<std::string> RefusalOfFolder(std::string_view folder);
// A folder that goes into a statement as a quoted text with its quotes doubled: only a backslash
// would change it, as it escapes or not by the session's sql_mode.
std::optional<std::string> RefusalOfQuotedFolder(std::string_view folder);

}  // namespace sorvane
