// The seam to the MySQL client library: one object per client connection, with exactly the
// operations the SQL layer makes. The real one wraps libmariadb; a test double may play a server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// What a connect needs; the fixed options (TCP, 30 s timeout, compression when offered,
// local files allowed, no multiple statements, no character set) are the link's own.
struct TConnectSettings {
  std::string host;
  std::string user;
  std::string password;
  std::string database;  // empty: no default database is asked for
  unsigned port = 3306;
};

// A result set fetched whole. A NULL value reads as empty text; values keep NUL bytes.
struct TDbResult {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

class TClientLink {
 public:
  // Destroying a link closes its connection the client library's orderly way.
  virtual ~TClientLink() = default;

  virtual bool Connect(const TConnectSettings& settings) = 0;
  // False when the link is down (or was never up).
  virtual bool Ping() = 0;
  // Sends one statement. The server may read only the local file named by
  // permittedLocalFile (empty: none) during it.
  virtual bool Query(const std::string& text, const std::string& permittedLocalFile) = 0;
  // The whole result of the last statement; nothing when it returned no result set or the
  // fetch failed (ErrorNumber tells which).
  virtual std::optional<TDbResult> StoreResult() = 0;
  virtual std::uint64_t AffectedRows() = 0;
  virtual std::string ErrorText() = 0;
  virtual unsigned ErrorNumber() = 0;
  // As the client library reports it, e.g. 101119 for MariaDB 10.11.19.
  virtual unsigned long ServerVersion() = 0;
};

using TClientFactory = std::function<std::unique_ptr<TClientLink>()>;

}  // namespace sorvane
