// The SQL-wait busy pointer as begin/end notifications that nest.
#include "sql/BusyCursor.h"

#include "sql/ConnectionMark.h"

namespace sorvane {

namespace {
TBusyIndicator* gIndicator = nullptr;
}  // namespace

void SetBusyIndicator(TBusyIndicator* indicator) { gIndicator = indicator; }

// The indicator is kept so that the end reaches the same one as the begin. The threads of an
// operation's further connections leave the pointer to the main session's thread.
TBusyScope::TBusyScope() : indicator_(ThisThreadConnection() == 1 ? gIndicator : nullptr) {
  if (indicator_) indicator_->BeginBusy();
}

TBusyScope::~TBusyScope() {
  if (indicator_) indicator_->EndBusy();
}

}  // namespace sorvane
