// The seam to the MySQL client library: one object per client connection, with exactly the
// operations the SQL layer makes. The real one wraps libmariadb; a test double may play a server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sql/TlsMode.h"

namespace sorvane {

// What a connect needs; the fixed options (TCP, 30 s timeout, local files allowed, no multiple
// statements, no character set) are the link's own.
struct TConnectSettings {
  std::string host;
  std::string user;
  std::string password;
  std::string database;  // empty: no default database is asked for
  unsigned port = 3306;
  TTlsMode tlsMode = kDefaultTlsMode;
  std::string tlsCaFile;  // for TTlsMode::Verify; empty: the system's trusted certificates
  bool compress = true;   // the compressed protocol, when the server offers it
};

// A result set fetched whole. A NULL value reads as empty text; values keep NUL bytes.
struct TDbResult {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  unsigned warnings = 0;  // the warnings the statement left (SHOW WARNINGS lists them)
};

// One row of a result read row by row: per column its bytes, or a null pointer for NULL. It lives
// in the client library's buffer until the next row is read.
struct TRowView {
  const char* const* values = nullptr;
  const unsigned long* lengths = nullptr;
  unsigned count = 0;
  // Per column: true for a BIT column, whose values are bit strings rather than texts.
  const bool* bitColumns = nullptr;
};

// Sees each piece of a local file as it goes to the server (LOAD DATA LOCAL); answering false
// breaks the sending off, and the statement then fails. It must not raise.
using TLocalFileWatcher = std::function<bool(const char* data, std::size_t size)>;

class TClientLink {
 public:
  // Destroying a link closes its connection the client library's orderly way.
  virtual ~TClientLink() = default;

  virtual bool Connect(const TConnectSettings& settings) = 0;
  // True when the connection is encrypted with TLS.
  virtual bool Encrypted() = 0;
  // False when the link is down (or was never up).
  virtual bool Ping() = 0;
  // Sends one statement. The server may read only the local file named by
  // permittedLocalFile (empty: none) during it.
  virtual bool Query(const std::string& text, const std::string& permittedLocalFile) = 0;
  // From now on the local files sent go past *watcher, when it holds a function; it outlives the link.
  virtual void WatchLocalFiles(const TLocalFileWatcher* /*watcher*/) {}
  // The whole result of the last statement; nothing when it returned no result set or the
  // fetch failed (ErrorNumber tells which).
  virtual std::optional<TDbResult> StoreResult() = 0;
  // Starts reading the last statement's rows one at a time off the connection instead of storing
  // them; false when it returned no result set or the start failed (ErrorNumber tells which).
  virtual bool UseResult() = 0;
  // The next row of the result being read; false at its end or when reading failed (ErrorNumber
  // then is not 0).
  virtual bool FetchRow(TRowView& row) = 0;
  // Ends the reading; the rows not read are taken off the connection and dropped.
  virtual void EndResult() = 0;
  virtual std::uint64_t AffectedRows() = 0;
  virtual unsigned WarningCount() = 0;
  virtual std::string ErrorText() = 0;
  virtual unsigned ErrorNumber() = 0;
  // As the client library reports it, e.g. 101119 for MariaDB 10.11.19.
  virtual unsigned long ServerVersion() = 0;
};

using TClientFactory = std::function<std::unique_ptr<TClientLink>()>;

}  // namespace sorvane
