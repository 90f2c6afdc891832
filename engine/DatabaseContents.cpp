// What a database holds, read from the server under the backup's locks.
#include "engine/DatabaseContents.h"

#include <algorithm>
#include <map>

#include "engine/BackupFileNames.h"
#include "engine/SqlNames.h"
#include "sql/DatabaseError.h"

namespace sorvane {

namespace {

const std::string& Cell(const TDbResult& result, std::size_t row, std::size_t column, const std::string& what) {
  if (row >= result.rows.size() || column >= result.rows[row].size())
    throw EDatabaseError("The server did not describe " + what);
  return result.rows[row][column];
}

// The CREATE text of a SHOW CREATE answer; the server leaves it empty where the login may not
// see the object's body.
std::string CreateText(const TDbResult& result, std::size_t column, const std::string& what) {
  std::string create = Cell(result, 0, column, what);
  if (create.empty()) throw EDatabaseError("The login may not read the definition of " + what);
  return create;
}

TTableKind KindOf(const std::string& tableType) {
  if (tableType == "VIEW") return TTableKind::View;
  if (tableType == "SEQUENCE") return TTableKind::Sequence;
  return TTableKind::Table;
}

// Columns whose values the server computes (generated columns, a system-versioned table's
// period) are left out of the data file: the server refuses values for them.
bool HoldsValues(const std::string& isGenerated, const std::string& extra) {
  return isGenerated == "NEVER" && extra.find("ROW START") == std::string::npos &&
         extra.find("ROW END") == std::string::npos;
}

std::map<std::string, std::vector<std::string>> DataColumnsByTable(const TRunExact& run) {
  const TDbResult columns = run(
      "SELECT TABLE_NAME, COLUMN_NAME, IS_GENERATED, EXTRA FROM information_schema.COLUMNS "
      "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION");
  std::map<std::string, std::vector<std::string>> byTable;
  for (const auto& row : columns.rows)
    if (row.size() >= 4 && HoldsValues(row[2], row[3])) byTable[row[0]].push_back(row[1]);
  return byTable;
}

std::map<std::string, std::vector<TDefinition>> TriggersByTable(const TRunExact& run) {
  const TDbResult listed = run(
      "SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
      "ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER");
  std::map<std::string, std::vector<TDefinition>> byTable;
  for (const auto& row : listed.rows) {
    const std::string what = "the trigger " + row.at(0);
    // Trigger, sql_mode, SQL Original Statement, character_set_client, collation_connection, …
    const TDbResult shown = run("SHOW CREATE TRIGGER " + QuoteName(row.at(0)));
    byTable[row.at(1)].push_back({{ContextStatement(Cell(shown, 0, 1, what), Cell(shown, 0, 3, what),
                                                    Cell(shown, 0, 4, what))},
                                  CreateText(shown, 2, what)});
  }
  return byTable;
}

std::vector<TDefinition> Routines(const TRunExact& run) {
  // FUNCTION sorts before PACKAGE, PACKAGE BODY and PROCEDURE: functions are made first.
  const TDbResult listed = run(
      "SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = DATABASE() "
      "ORDER BY ROUTINE_TYPE, ROUTINE_NAME");
  std::vector<TDefinition> routines;
  for (const auto& row : listed.rows) {
    const std::string what = "the " + row.at(1) + " " + row.at(0);
    // Name, sql_mode, Create …, character_set_client, collation_connection, Database Collation.
    const TDbResult shown = run("SHOW CREATE " + row.at(1) + " " + QuoteName(row.at(0)));
    routines.push_back({{ContextStatement(Cell(shown, 0, 1, what), Cell(shown, 0, 3, what), Cell(shown, 0, 4, what))},
                        CreateText(shown, 2, what)});
  }
  return routines;
}

std::vector<TDefinition> Events(const TRunExact& run) {
  const TDbResult listed =
      run("SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() ORDER BY EVENT_NAME");
  std::vector<TDefinition> events;
  for (const auto& row : listed.rows) {
    const std::string what = "the event " + row.at(0);
    // Event, sql_mode, time_zone, Create Event (with its status), character_set_client, …
    const TDbResult shown = run("SHOW CREATE EVENT " + QuoteName(row.at(0)));
    events.push_back({{ContextStatement(Cell(shown, 0, 1, what), Cell(shown, 0, 4, what), Cell(shown, 0, 5, what),
                                        Cell(shown, 0, 2, what))},
                      CreateText(shown, 3, what)});
  }
  return events;
}

// Reads a table's, view's or sequence's definition into it (and a sequence's state).
void ReadDefinition(const TRunExact& run, TTableContents& table) {
  const std::string& name = table.name;
  const std::string what = "the table " + name;
  switch (table.kind) {
    case TTableKind::Table:
      table.definition.create = CreateText(run("SHOW CREATE TABLE " + QuoteName(name)), 1, what);
      break;
    case TTableKind::View: {
      // View, Create View, character_set_client, collation_connection.
      const TDbResult shown = run("SHOW CREATE VIEW " + QuoteName(name));
      table.definition = {{ContextStatement(std::nullopt, Cell(shown, 0, 2, what), Cell(shown, 0, 3, what))},
                          CreateText(shown, 1, what)};
      break;
    }
    case TTableKind::Sequence: {
      table.definition.create = CreateText(run("SHOW CREATE SEQUENCE " + QuoteName(name)), 1, what);
      // The value NEXTVAL gives next, as after a restart of the server (values cached by the
      // server and not handed out are skipped), and how many cycles the sequence has made.
      const TDbResult state = run("SELECT next_not_cached_value, cycle_count FROM " + QuoteName(name));
      table.sequenceState = "DO SETVAL(" + QuoteName(name) + ", " + Cell(state, 0, 0, what) + ", 0, " +
                            Cell(state, 0, 1, what) + ")";
      break;
    }
  }
}

TTableContents Unread(const std::string& name, TTableKind kind) {
  return TTableContents{name, FileStemOfName(name), kind, {}, std::nullopt, {}, {}};
}

}  // namespace

std::string ContextStatement(const std::optional<std::string>& sqlMode, const std::string& characterSetClient,
                             const std::string& collationConnection, const std::optional<std::string>& timeZone) {
  std::string text = "SET ";
  if (sqlMode) text += "sql_mode = " + QuoteText(*sqlMode) + ", ";
  text += "character_set_client = " + characterSetClient + ", character_set_results = " + characterSetClient +
          ", collation_connection = " + collationConnection;
  if (timeZone) text += ", time_zone = " + QuoteText(*timeZone);
  return text;
}

bool IsLocked(const std::pair<std::string, std::string>& listed) { return KindOf(listed.second) != TTableKind::View; }

std::vector<TTableContents> ReadViews(const TRunExact& run, const TListedTables& listed) {
  std::vector<TTableContents> views;
  for (const auto& [name, type] : listed) {
    if (KindOf(type) != TTableKind::View) continue;
    views.push_back(Unread(name, TTableKind::View));
    ReadDefinition(run, views.back());
  }
  return views;
}

TDatabaseContents ListDatabaseContents(const TRunExact& run, const TListedTables& listed) {
  TDatabaseContents contents;
  const TDbResult schema = run(
      "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
      "WHERE SCHEMA_NAME = DATABASE()");
  contents.characterSet = Cell(schema, 0, 0, "the database");
  contents.collation = Cell(schema, 0, 1, "the database");
  auto columns = DataColumnsByTable(run);
  for (const auto& [name, type] : listed) {
    if (KindOf(type) == TTableKind::View) continue;
    contents.tables.push_back(Unread(name, KindOf(type)));
    if (contents.tables.back().kind == TTableKind::Table) contents.tables.back().dataColumns = std::move(columns[name]);
  }
  return contents;
}

void ReadDefinitions(const TRunExact& run, TDatabaseContents& contents) {
  auto triggers = TriggersByTable(run);
  for (auto& table : contents.tables) {
    ReadDefinition(run, table);
    if (table.kind == TTableKind::Table) table.triggers = std::move(triggers[table.name]);
  }
  contents.routines = Routines(run);
  contents.events = Events(run);
}

std::vector<const TTableContents*> ViewsInDependencyOrder(const std::vector<TTableContents>& tables) {
  std::vector<const TTableContents*> pending;
  for (const auto& table : tables)
    if (table.kind == TTableKind::View) pending.push_back(&table);
  std::vector<const TTableContents*> ordered;
  auto readsPending = [&pending](const TTableContents* view) {
    for (const auto* other : pending)
      if (other != view && view->definition.create.find(QuoteName(other->name)) != std::string::npos) return true;
    return false;
  };
  while (!pending.empty()) {
    auto next = std::find_if(pending.begin(), pending.end(), [&](const auto* view) { return !readsPending(view); });
    // Views that read each other in a circle cannot be ordered; the server will say which fails.
    if (next == pending.end()) next = pending.begin();
    ordered.push_back(*next);
    pending.erase(next);
  }
  return ordered;
}

}  // namespace sorvane
