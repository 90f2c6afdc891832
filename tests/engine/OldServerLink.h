// A client link that plays a server from before version 5.5, which still knows BACKUP TABLE
// and RESTORE TABLE: no server that can be installed today does. A statement it does not play is
// refused with the server's syntax error, so a test cannot pass on a statement a server refuses.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sql/ClientLink.h"

namespace sorvane::testing {

// What the played server holds and what it was sent; shared by every link it makes, so a
// reconnect sees the same server.
struct TOldServer {
  unsigned long version = 50045;
  // Databases in the order SHOW DATABASES lists them, each with its tables in order.
  std::vector<std::pair<std::string, std::vector<std::string>>> databases;
  // A statement starting with one of these texts is refused with the given message.
  std::map<std::string, std::string> refusals;
  // Tables whose BACKUP or RESTORE the server reports as failed (an "error" row).
  std::map<std::string, std::string> failingTables;
  bool refuseConnect = false;
  // Every statement received, as sent.
  std::vector<std::string> received;

  std::vector<std::string>* Tables(const std::string& db);
  // A factory for the data module: each link plays this server.
  TClientFactory Factory();
};

}  // namespace sorvane::testing
