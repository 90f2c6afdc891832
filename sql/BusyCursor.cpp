// The SQL-wait busy pointer as begin/end notifications that nest.
#include "sql/BusyCursor.h"

namespace sorvane {

namespace {
TBusyIndicator* gIndicator = nullptr;
}  // namespace

void SetBusyIndicator(TBusyIndicator* indicator) { gIndicator = indicator; }

// The indicator is kept so that the end reaches the same one as the begin.
TBusyScope::TBusyScope() : indicator_(gIndicator) {
  if (indicator_) indicator_->BeginBusy();
}

TBusyScope::~TBusyScope() {
  if (indicator_) indicator_->EndBusy();
}

}  // namespace sorvane
