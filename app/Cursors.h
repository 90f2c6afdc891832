// The two waiting pointers: Qt's busy cursor while SQL runs, its wait cursor while archives work.
#pragma once

#include "sql/BusyCursor.h"

namespace sorvane {

// Registered with the SQL layer; its begin/end calls nest.
class TQtBusyCursor : public TBusyIndicator {
 public:
  void BeginBusy() override;
  void EndBusy() override;
};

// Switched on and off as a state, not counted: a second On changes nothing.
class TQtHourglass {
 public:
  void On();
  void Off();

 private:
  bool shown_ = false;
};

}  // namespace sorvane
