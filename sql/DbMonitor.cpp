// The SQL monitor and the process's monitor registry.
#include "sql/DbMonitor.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "sql/ConnectionMark.h"

namespace sorvane {

namespace {

std::vector<TDbMonitor*>& Registry() {
  static std::vector<TDbMonitor*> monitors;
  return monitors;
}

// Reports come from every connection of an operation, each on a thread of its own: one at a
// time, so that a statement and its result reach a monitor together. Recursive, as a handler may
// unlink monitors.
std::recursive_mutex& ReportLock() {
  static std::recursive_mutex lock;
  return lock;
}

void Unregister(TDbMonitor* monitor) {
  std::lock_guard guard(ReportLock());
  std::erase(Registry(), monitor);
}

}  // namespace

TDbMonitor::~TDbMonitor() { Unregister(this); }

void TDbMonitor::SetTransaction(TDbTransact* transaction) {
  Unregister(this);
  std::lock_guard guard(ReportLock());
  transaction_ = transaction;
  if (transaction_) Registry().push_back(this);
}

void MonitorReport(const std::string& sql, const std::string& result, bool failed) {
  const std::string& shown = failed ? result : std::string("OK.");
  const std::string marked = ConnectionPrefix() + sql;
  std::lock_guard guard(ReportLock());
  // A handler may unlink monitors; serve the ones registered when the report began.
  const std::vector<TDbMonitor*> monitors = Registry();
  for (TDbMonitor* monitor : monitors) {
    if (std::find(Registry().begin(), Registry().end(), monitor) == Registry().end() || !monitor->OnReport) continue;
    try {
      monitor->OnReport(marked, shown);
    } catch (...) {
      // A monitor must never disturb the statement it reports.
    }
  }
}

void ForgetTransaction(const TDbTransact* transaction) {
  std::lock_guard guard(ReportLock());
  for (TDbMonitor* monitor : std::vector<TDbMonitor*>(Registry())) {
    if (monitor->transaction_ == transaction) monitor->SetTransaction(nullptr);
  }
}

}  // namespace sorvane
