// The batch runner: runs a text of many statements through a transaction component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sorvane {

class TDbTransact;

class TDbBatch {
 public:
  // The transaction component must outlive the batch runner.
  void SetTransaction(TDbTransact* transaction) { transaction_ = transaction; }
  TDbTransact* Transaction() const { return transaction_; }

  // The batch as lines, to be cleared and added to.
  std::vector<std::string>& Sql() { return sql_; }
  const std::vector<std::string>& Sql() const { return sql_; }
  // Replaces the lines with those of a text (cut at CR, LF or CR LF; a NUL ends it).
  void SetSqlText(const std::string& text);

  // Connects when needed and runs every statement of the lines, each line followed by CR LF;
  // the first failing statement stops the run and its failure leaves here.
  void ExecSql();
  std::int64_t RowsAffected() const { return rowsAffected_; }

 private:
  TDbTransact* transaction_ = nullptr;
  std::vector<std::string> sql_;
  std::int64_t rowsAffected_ = 0;
};

}  // namespace sorvane
