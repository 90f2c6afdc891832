// A query: opens a statement that returns rows and walks the rows fetched whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sql/ClientLink.h"

namespace sorvane {

class TDbConnection;
class TDbTransact;
class TDbQuery;

// One column of an open query; its value is that of the query's current row.
class TDbField {
 public:
  TDbField(const TDbQuery& query, std::size_t column) : query_(&query), column_(column) {}
  const std::string& Name() const;
  // The column's text in the current row; NULL, and no row at all, read as empty text.
  std::string AsString() const;

 private:
  const TDbQuery* query_;
  std::size_t column_;
};

class TDbQuery {
 public:
  // The name shows in failures, e.g. "DbQuery1: Field 'x' not found".
  explicit TDbQuery(std::string name = "DbQuery1");
  ~TDbQuery();
  TDbQuery(const TDbQuery&) = delete;
  TDbQuery& operator=(const TDbQuery&) = delete;

  const std::string& Name() const { return name_; }
  void SetDatabase(TDbConnection* database);
  TDbConnection* Database() const { return database_; }
  // The transaction component must outlive the query.
  void SetTransaction(TDbTransact* transaction) { transaction_ = transaction; }
  TDbTransact* Transaction() const { return transaction_; }

  // Closes the query, then holds the text as lines (cut at CR, LF or CR LF; a NUL ends it).
  void SetSql(const std::string& text);
  const std::vector<std::string>& Sql() const { return sql_; }

  bool Active() const { return active_; }
  void SetActive(bool active);
  // Runs the statement and fetches its whole result; an open query stays as it is.
  void Open();
  void Close();

  void First();
  void Next();
  bool Eof() const { return eof_; }
  std::size_t RecordCount() const { return result_.rows.size(); }

  // Every fetched row, for views that show the whole result (the window's grid) without moving
  // the cursor.
  const std::vector<std::vector<std::string>>& Rows() const { return result_.rows; }

  std::size_t FieldCount() const { return fields_.size(); }
  const TDbField& Field(std::size_t index) const { return fields_.at(index); }
  // The first column whose name equals the given one without regard to case.
  const TDbField& FieldByName(const std::string& name) const;

 private:
  friend class TDbField;
  // Column and index details of a SELECT's tables, each fetch reported like an open.
  void FetchTableDetails(const std::string& text);

  std::string name_;
  TDbConnection* database_ = nullptr;
  TDbTransact* transaction_ = nullptr;
  std::vector<std::string> sql_;
  bool active_ = false;
  TDbResult result_;
  std::vector<TDbField> fields_;
  std::size_t row_ = 0;
  bool eof_ = true;
};

}  // namespace sorvane
