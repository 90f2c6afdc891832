// The SQL monitor: every registered monitor hears every statement report of the layer.
#pragma once

#include <functional>
#include <string>

namespace sorvane {

class TDbTransact;

class TDbMonitor {
 public:
  TDbMonitor() = default;
  ~TDbMonitor();
  TDbMonitor(const TDbMonitor&) = delete;
  TDbMonitor& operator=(const TDbMonitor&) = delete;

  // Linking a transaction component registers the monitor; nullptr unregisters it.
  void SetTransaction(TDbTransact* transaction);
  TDbTransact* Transaction() const { return transaction_; }

  // Called with the statement text and the result text ("OK." after a success).
  std::function<void(const std::string& sql, const std::string& result)> OnReport;

 private:
  friend void ForgetTransaction(const TDbTransact* transaction);
  TDbTransact* transaction_ = nullptr;
};

// Delivers one report to every registered monitor, in the order of registration. A handler's
// failure is swallowed: the reporting operation goes on unaffected.
void MonitorReport(const std::string& sql, const std::string& result, bool failed);

// Unregisters the monitors linked to a transaction component that goes away.
void ForgetTransaction(const TDbTransact* transaction);

}  // namespace sorvane
