// The SQL monitor and the process's monitor registry.
#include "sql/DbMonitor.h"

#include <algorithm>
#include <vector>

namespace sorvane {

namespace {

std::vector<TDbMonitor*>& Registry() {
  static std::vector<TDbMonitor*> monitors;
  return monitors;
}

void Unregister(TDbMonitor* monitor) { std::erase(Registry(), monitor); }

}  // namespace

TDbMonitor::~TDbMonitor() { Unregister(this); }

void TDbMonitor::SetTransaction(TDbTransact* transaction) {
  Unregister(this);
  transaction_ = transaction;
  if (transaction_) Registry().push_back(this);
}

void MonitorReport(const std::string& sql, const std::string& result, bool failed) {
  const std::string& shown = failed ? result : std::string("OK.");
  // A handler may unlink monitors; serve the ones registered when the report began.
  const std::vector<TDbMonitor*> monitors = Registry();
  for (TDbMonitor* monitor : monitors) {
    if (std::find(Registry().begin(), Registry().end(), monitor) == Registry().end() || !monitor->OnReport) continue;
    try {
      monitor->OnReport(sql, shown);
    } catch (...) {
      // A monitor must never disturb the statement it reports.
    }
  }
}

void ForgetTransaction(const TDbTransact* transaction) {
  for (TDbMonitor* monitor : std::vector<TDbMonitor*>(Registry())) {
    if (monitor->transaction_ == transaction) monitor->SetTransaction(nullptr);
  }
}

}  // namespace sorvane
