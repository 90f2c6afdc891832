// The connection settings and the connect/disconnect switch.
#include "sql/DbConnection.h"

#include "sql/BusyCursor.h"
#include "sql/DbQuery.h"
#include "sql/DbTransact.h"

namespace sorvane {

namespace {

// Keeps at most the first 255 characters; a shorter value comes back whole, so a 300-character
// login is stored as its first 255.
std::string Cut(const std::string& value) { return value.substr(0, 255); }

}  // namespace

TDbConnection::~TDbConnection() {
  try {
    Disconnect();
  } catch (...) {
    // Going away: nothing left to report to.
  }
  // Detaches through a copy of each list, since SetDatabase(nullptr) erases the component from the
  // very list being walked.
  for (TDbQuery* query : std::vector<TDbQuery*>(queries_)) query->SetDatabase(nullptr);
  for (TDbTransact* transaction : std::vector<TDbTransact*>(transactions_)) transaction->SetDatabase(nullptr);
}

void TDbConnection::SetHost(const std::string& host) {
  const std::string value = Cut(host);
  // Compared after cutting, so setting the stored host again, or a longer one with the same first
  // 255 characters, keeps the connection open.
  if (value == host_) return;
  Disconnect();
  host_ = value;
}

void TDbConnection::SetPort(const std::string& port) { port_ = Cut(port); }
void TDbConnection::SetDatabase(const std::string& database) { database_ = Cut(database); }
void TDbConnection::SetLogin(const std::string& login) { login_ = Cut(login); }
void TDbConnection::SetPassword(const std::string& password) { password_ = Cut(password); }
void TDbConnection::SetTlsMode(const std::string& tlsMode) { tlsMode_ = tlsMode; }
void TDbConnection::SetTlsCaFile(const std::string& tlsCaFile) { tlsCaFile_ = tlsCaFile; }

void TDbConnection::SetConnected(bool connected) { connected ? Connect() : Disconnect(); }

void TDbConnection::Connect() {
  if (connected_) return;
  TBusyScope busy;
  // Marked connected before the loop: TDbTransact::Connect calls back into this method only when
  // the connection reads as disconnected, so each component here opens just its own link.
  connected_ = true;
  std::vector<TDbTransact*> done;
  try {
    for (TDbTransact* transaction : std::vector<TDbTransact*>(transactions_)) {
      if (transaction->Connected()) continue;
      transaction->Connect();
      done.push_back(transaction);
    }
  } catch (...) {
    // Only the components this call connected are undone; one that was already connected before
    // the loop stays connected.
    for (TDbTransact* transaction : done) {
      try {
        transaction->Disconnect();
      } catch (...) {
        // The connect failure is the one to pass on.
      }
    }
    connected_ = false;
    throw;
  }
}

void TDbConnection::Disconnect() {
  if (!connected_) return;
  TBusyScope busy;
  // Queries are closed before the links they read through go away.
  for (TDbQuery* query : std::vector<TDbQuery*>(queries_)) {
    try {
      query->Close();
    } catch (...) {
      // A disconnect goes through whatever a query does.
    }
  }
  for (TDbTransact* transaction : std::vector<TDbTransact*>(transactions_)) {
    if (!transaction->Connected()) continue;
    try {
      transaction->Disconnect();
    } catch (...) {
      // A disconnect goes through whatever a transaction component does.
    }
  }
  connected_ = false;
}

}  // namespace sorvane
