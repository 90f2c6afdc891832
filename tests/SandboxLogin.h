// How the tests log in to the throwaway server: root over TCP on 127.0.0.1, no password.
#pragma once

#include "sql/ClientLink.h"

namespace sorvane::testing {

inline TConnectSettings SandboxRoot() {
  TConnectSettings settings;
  settings.host = "127.0.0.1";
  settings.user = "root";
  return settings;
}

}  // namespace sorvane::testing
