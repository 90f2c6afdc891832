// The file names of a backup in the export layout: one pair of files per table, named after it,
// and one file of the database itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// The database's own file: its character set, routines and events. A table's file name never
// holds a dot before its extension (dots are encoded), so no table can take this name.
inline constexpr char kDatabaseFileName[] = "database.objects.sql";

// A name as the stem of a file name. Bytes that cannot stand in a file name here or on Windows,
// that would need escaping inside a statement's quoted text, or that would end the stem ("."),
// become "@" and two hex digits, "@" itself included; a blank at the end too. Other names,
// non-ASCII ones included, stay as they are, so that the files of plain names keep the names
// that the standard tools give them.
std::string FileStemOfName(std::string_view name);
// The name back from its stem: "@" and two hex digits give that byte; anything else stays.
std::string NameOfFileStem(std::string_view stem);
// Why a name cannot be a file name here even encoded (too long), or nothing.
std::optional<std::string> FileStemProblem(std::string_view name);

}  // namespace sorvane
