// The batch runner: runs a text of many statements through a transaction component.
#include "sql/DbBatch.h"

#include "sql/DatabaseError.h"
#include "sql/DbTransact.h"
#include "sql/TextLines.h"

namespace sorvane {

void TDbBatch::SetSqlText(const std::string& text) { sql_ = SplitLines(text); }

void TDbBatch::ExecSql() {
  if (!transaction_) throw EDatabaseError("Transaction component not defined");
  if (!transaction_->Connected()) transaction_->Connect();
  rowsAffected_ = transaction_->RunBatchText(JoinLinesCrLf(sql_));
}

}  // namespace sorvane
