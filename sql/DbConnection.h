// The connection settings and the connect/disconnect switch of the one server connection.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

class TDbTransact;
class TDbQuery;

class TDbConnection {
 public:
  TDbConnection() = default;
  ~TDbConnection();
  TDbConnection(const TDbConnection&) = delete;
  TDbConnection& operator=(const TDbConnection&) = delete;

  // Each setting keeps at most its first 255 characters.
  const std::string& Host() const { return host_; }
  // A different host disconnects first; the next connect uses the new one.
  void SetHost(const std::string& host);
  const std::string& Port() const { return port_; }
  void SetPort(const std::string& port);
  const std::string& Database() const { return database_; }
  void SetDatabase(const std::string& database);
  const std::string& Login() const { return login_; }
  void SetLogin(const std::string& login);
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& password);
  // The TLS mode by name (off, preferred, required, verify; empty: preferred) and the CA file of
  // verify; both take effect at the next connect, and a name that is none of the modes fails it.
  const std::string& TlsMode() const { return tlsMode_; }
  void SetTlsMode(const std::string& tlsMode);
  const std::string& TlsCaFile() const { return tlsCaFile_; }
  void SetTlsCaFile(const std::string& tlsCaFile);
  // The compressed protocol when the server offers it, from the next connect on. Nothing (the
  // default): only with a server on another computer. On this computer's own addresses the bytes
  // cost nothing to carry, and compressing a backup's rows made it three times as slow.
  const std::optional<bool>& Compression() const { return compression_; }
  void SetCompression(std::optional<bool> compression) { compression_ = compression; }

  bool Connected() const { return connected_; }
  // Setting the current value does nothing.
  void SetConnected(bool connected);
  // Connects every attached transaction component; a failure leaves all of them disconnected.
  void Connect();
  // Closes every attached query and disconnects every attached transaction component.
  void Disconnect();

 private:
  friend class TDbTransact;
  friend class TDbQuery;

  std::string host_;
  std::string port_ = "3306";
  std::string database_;
  std::string login_;
  std::string password_;
  std::string tlsMode_;
  std::string tlsCaFile_;
  std::optional<bool> compression_;
  bool connected_ = false;
  std::vector<TDbTransact*> transactions_;
  std::vector<TDbQuery*> queries_;
};

}  // namespace sorvane
