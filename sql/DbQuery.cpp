// A query: opens a statement that returns rows and walks the rows fetched whole.
#include "sql/DbQuery.h"

#include <algorithm>

#include "sql/BusyCursor.h"
#include "sql/DatabaseError.h"
#include "sql/DbConnection.h"
#include "sql/DbTransact.h"
#include "sql/QueryText.h"
#include "sql/StatementText.h"
#include "sql/TextLines.h"

namespace sorvane {

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const std::string& TDbField::Name() const { return query_->result_.columns[column_]; }

std::string TDbField::AsString() const {
  const auto& rows = query_->result_.rows;
  return rows.empty() ? std::string() : rows[query_->row_][column_];
}

TDbQuery::TDbQuery(std::string name) : name_(std::move(name)) {}

TDbQuery::~TDbQuery() { SetDatabase(nullptr); }

void TDbQuery::SetDatabase(TDbConnection* database) {
  if (database == database_) return;
  if (database_) std::erase(database_->queries_, this);
  database_ = database;
  if (database_) database_->queries_.push_back(this);
}

void TDbQuery::SetSql(const std::string& text) {
  Close();
  sql_ = SplitLines(text);
}

void TDbQuery::SetActive(bool active) { active ? Open() : Close(); }

void TDbQuery::Open() {
  if (active_) return;
  TBusyScope busy;
  if (!database_) throw EDatabaseError("Database component not defined");
  if (!transaction_) throw EDatabaseError("Transaction component not defined");
  if (!transaction_->Connected()) transaction_->Connect();
  if (!transaction_->Connected()) throw EDatabaseError("Error while activate transaction");

  const std::string text = BuildQueryText(sql_);
  if (FirstWordUpper(text) == "SELECT") FetchTableDetails(text);
  if (TrimBlanks(text).empty()) throw EDatabaseError("Empty Query");

  TOpenOutcome outcome = transaction_->OpenStatement(text);
  // A statement without a result set ran once and leaves the query open and empty.
  if (!outcome.rowsReturned && !outcome.error.empty()) throw EDatabaseError(outcome.error, outcome.errorNumber);
  result_ = outcome.rowsReturned ? std::move(outcome.result) : TDbResult();
  for (std::size_t i = 0; i < result_.columns.size(); ++i) fields_.emplace_back(*this, i);
  active_ = true;
  First();
}

void TDbQuery::FetchTableDetails(const std::string& text) {
  // The details only describe the result's columns: a table they cannot be fetched for (a
  // view of another user, a name the server reads otherwise) must not stop the SELECT.
  for (const std::string& table : QueryDetailTables(text)) {
    if (!transaction_->OpenStatement("SHOW COLUMNS FROM " + table).rowsReturned) return;
    if (!transaction_->OpenStatement("SHOW INDEX FROM " + table).rowsReturned) return;
  }
}

void TDbQuery::Close() {
  active_ = false;
  result_ = TDbResult();
  fields_.clear();
  row_ = 0;
  eof_ = true;
}

void TDbQuery::First() {
  row_ = 0;
  eof_ = result_.rows.empty();
}

void TDbQuery::Next() {
  if (row_ + 1 < result_.rows.size()) {
    ++row_;
  } else {
    eof_ = true;
  }
}

const TDbField& TDbQuery::FieldByName(const std::string& name) const {
  for (const TDbField& field : fields_) {
    if (SameNameIgnoringCase(field.Name(), name)) return field;
  }
  throw EDatabaseError(name_ + ": Field '" + name + "' not found");
}

}  // namespace sorvane
