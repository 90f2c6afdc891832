// What a database holds, as a backup in the export layout keeps it: every table with its rows,
// sequences with their state, views, triggers, routines and events, and the database's own
// character set; each object with the session settings it was made under.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sql/ClientLink.h"

namespace sorvane {

// Sends one statement exactly as it stands and answers its result set; a refusal is raised.
using TRunExact = std::function<TDbResult(const std::string& statement)>;

// An object as the restore creates it: the SET statements that give the session the settings
// the object was made under (sql_mode, character sets), then its CREATE as the server wrote it.
struct TDefinition {
  std::vector<std::string> context;
  std::string create;
};

enum class TTableKind { Table, View, Sequence };

struct TTableContents {
  std::string name;
  std::string fileStem;  // the name part of its files' names
  TTableKind kind = TTableKind::Table;
  TDefinition definition;
  // The columns of the data file, in its order: every column that holds values of its own,
  // INVISIBLE ones too. Nothing for a backup that wrote SELECT * (the visible columns).
  std::optional<std::vector<std::string>> dataColumns;
  std::vector<TDefinition> triggers;  // in the order they fire
  std::string sequenceState;          // the statement that gives a sequence its next value back
};

struct TDatabaseContents {
  // Empty in a backup that did not keep them: the server's defaults apply.
  std::string characterSet;
  std::string collation;
  std::vector<TDefinition> routines;  // functions first: views and other routines may call them
  std::vector<TDefinition> events;
  std::vector<TTableContents> tables;
};

// The SET statement that gives a session the settings an object was made under (a view keeps no
// sql_mode; only an event keeps a time zone).
std::string ContextStatement(const std::optional<std::string>& sqlMode, const std::string& characterSetClient,
                             const std::string& collationConnection,
                             const std::optional<std::string>& timeZone = std::nullopt);

// The tables and views of a database as SHOW FULL TABLES lists them: name and Table_type.
using TListedTables = std::vector<std::pair<std::string, std::string>>;

// True for what holds rows or a state and is locked while a backup reads: base tables, sequences.
bool IsLocked(const std::pair<std::string, std::string>& listed);

// The views among the listed, with their definitions. Read before the tables are locked: a view
// holds no rows, and the server refuses to lock one whose definer no longer exists.
std::vector<TTableContents> ReadViews(const TRunExact& run, const TListedTables& listed);

// Everything else the current database holds besides its rows is read in two steps, both under
// the locks that the rows are read under. First what reading the rows needs: the character set and
// the listed tables and sequences, a table with the columns of its data file.
TDatabaseContents ListDatabaseContents(const TRunExact& run, const TListedTables& listed);
// Then the definitions of those tables and sequences, the triggers, routines and events. Fills the
// tables in place: they stay where they are, so their rows may be read meanwhile.
void ReadDefinitions(const TRunExact& run, TDatabaseContents& contents);

// The views in an order in which each comes after the views it reads (a view on a view); views
// that depend on nothing keep their order. Dependence is read from the definitions, where the
// server writes every name in backquotes.
std::vector<const TTableContents*> ViewsInDependencyOrder(const std::vector<TTableContents>& tables);

}  // namespace sorvane
