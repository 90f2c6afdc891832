// The SQL-wait busy pointer as begin/end notifications that nest; the window shows the pointer.
#pragma once

namespace sorvane {

class TBusyIndicator {
 public:
  virtual ~TBusyIndicator() = default;
  virtual void BeginBusy() = 0;
  // Restores whatever was shown before the matching BeginBusy.
  virtual void EndBusy() = 0;
};

// The one indicator of the process (none: nothing is shown). The caller keeps it alive.
void SetBusyIndicator(TBusyIndicator* indicator);

// Shows the busy pointer for its own lifetime, also when the operation fails.
class TBusyScope {
 public:
  TBusyScope();
  ~TBusyScope();
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  TBusyIndicator* indicator_;
};

}  // namespace sorvane
