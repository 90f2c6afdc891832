// The client link over libmariadb: the one place that calls the MySQL C API.
#include "sql/MariaDbLink.h"

#include <errmsg.h>
#include <mysql.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "sql/ClientFileName.h"
#include "support/FileHandle.h"

namespace sorvane {

namespace {

// Deleter that lets a unique_ptr close the connection handle when it goes out of scope.
struct TCloseMysql {
  void operator()(MYSQL* mysql) const { mysql_close(mysql); }
};
// Deleter that lets a unique_ptr free a result set, whether stored or read row by row.
struct TFreeResult {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

// A LOAD DATA LOCAL request in progress: the file being sent, or why none is.
struct TLocalFileRequest {
  // Points at the link's permittedLocalFile_, which the constructor sets, so it is not null once
  // the link exists.
  const std::string* permitted = nullptr;
  // May be null or empty; otherwise it is called with each chunk read, and a false answer stops
  // the sending.
  const TLocalFileWatcher* watcher = nullptr;
  TFileHandle file;
  // The text that LocalFileError hands to the library once a callback has failed.
  std::string refusal;
};

// The server names the file it wants. A server must not read the user's files at will, so only
// the very file that the statement just sent names is opened.
int OpenLocalFile(void** state, const char* requested, void* userData) {
  // userData is the link's localFile_ as registered in Connect; making it the state hands the same
  // object to the read, end and error callbacks.
  auto* request = static_cast<TLocalFileRequest*>(userData);
  *state = request;
  // Clears what an earlier request left, so a stale file or message is never reused.
  request->file.reset();
  request->refusal.clear();
  // The name is compared byte for byte with the one Query was given. It is empty outside a Query
  // call or when the statement named no file, so any request is then refused; a nonzero return
  // makes the library ask LocalFileError for the message.
  if (request->permitted->empty() || *request->permitted != requested) {
    request->refusal = std::string("The server asked for the local file '") + requested +
                       "', which the statement did not name; the file was not sent";
    return 1;
  }
  // Opened in binary mode, so the bytes go to the server unchanged.
  request->file = OpenFile(requested, "rb");
  if (!request->file) {
    request->refusal = std::string("Cannot read the local file '") + requested + "': " + std::strerror(errno);
    return 1;
  }
  return 0;
}

int ReadLocalFile(void* state, char* buffer, unsigned int size) {
  auto* request = static_cast<TLocalFileRequest*>(state);
  // Returns the bytes read, 0 at end of file or -1 on failure, which is how the library tells
  // data, end and error apart.
  const std::size_t read = std::fread(buffer, 1, size, request->file.get());
  // Nothing read and no stream error is the end of the file and is returned as 0.
  if (read == 0 && std::ferror(request->file.get())) {
    request->refusal = "Reading the local file failed";
    return -1;
  }
  // The watcher is asked only about a chunk that holds data.
  if (read > 0 && request->watcher && *request->watcher && !(*request->watcher)(buffer, read)) {
    request->refusal = "The sending of the local file was stopped";
    return -1;
  }
  return static_cast<int>(read);
}

// Closes the file; the request object itself stays with the link for the next statement.
void EndLocalFile(void* state) { static_cast<TLocalFileRequest*>(state)->file.reset(); }

int LocalFileError(void* state, char* message, unsigned int size) {
  const auto* request = static_cast<TLocalFileRequest*>(state);
  // snprintf cuts the refusal to the buffer the library offers.
  std::snprintf(message, size, "%s", request->refusal.c_str());
  return CR_UNKNOWN_ERROR;
}

// Asking for TLS without checking the certificate lets the library go on in the clear with a
// server that offers none; the layer refuses that afterwards where the mode requires TLS.
void SetTlsOptions(MYSQL* mysql, const TConnectSettings& settings) {
  // Off asks for no TLS, Preferred and Required ask for it without checking, and Verify asks for
  // it and checks the certificate.
  const my_bool useTls = settings.tlsMode != TTlsMode::Off;
  const my_bool verify = settings.tlsMode == TTlsMode::Verify;
  mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &useTls);
  mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
  if (verify && !settings.tlsCaFile.empty())
    mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, ClientLibraryFileName(settings.tlsCaFile).c_str());
}

class TMariaDbLink final : public TClientLink {
 public:
  // mysql_init with null allocates a new handle, and fails only when that allocation fails.
  TMariaDbLink() : mysql_(mysql_init(nullptr)) {
    if (!mysql_) throw std::bad_alloc();
    localFile_.permitted = &permittedLocalFile_;
  }

  bool Connect(const TConnectSettings& settings) override {
    MYSQL* mysql = mysql_.get();
    // The connect timeout is given in seconds.
    const unsigned int timeout = 30;
    // TCP is forced, so even "localhost" is reached over the network rather than through a local
    // socket.
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    const unsigned int localFiles = 1;
    mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    if (settings.compress) mysql_optionsv(mysql, MYSQL_OPT_COMPRESS, nullptr);
    // Local files are allowed at library level; OpenLocalFile decides which file may actually be
    // sent.
    mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &localFiles);
    SetTlsOptions(mysql, settings);
    // Registered before connecting, with all four callbacks sharing &localFile_ as their request
    // object.
    mysql_set_local_infile_handler(mysql, OpenLocalFile, ReadLocalFile, EndLocalFile, LocalFileError, &localFile_);
    // CLIENT_MYSQL is the old "long password" capability.
    const unsigned long flags = CLIENT_MYSQL | CLIENT_LONG_FLAG | CLIENT_TRANSACTIONS | CLIENT_LOCAL_FILES;
    // A null database connects without selecting a default schema.
    const char* database = settings.database.empty() ? nullptr : settings.database.c_str();
    // connected_ stays false on failure, but the handle stays alive so ErrorText and ErrorNumber
    // can report why.
    connected_ = mysql_real_connect(mysql, settings.host.c_str(), settings.user.c_str(), settings.password.c_str(),
                                    database, settings.port, nullptr, flags) != nullptr;
    return connected_;
  }

  bool Encrypted() override { return connected_ && mysql_get_ssl_cipher(mysql_.get()) != nullptr; }

  bool Ping() override { return connected_ && mysql_ping(mysql_.get()) == 0; }

  void WatchLocalFiles(const TLocalFileWatcher* watcher) override { localFile_.watcher = watcher; }

  // The permitted name is set only for the duration of mysql_real_query, during which the library
  // calls OpenLocalFile. It is cleared afterwards so no later request matches it.
  bool Query(const std::string& text, const std::string& permittedLocalFile) override {
    permittedLocalFile_ = permittedLocalFile;
    // Passing the size lets the text contain NUL bytes.
    const bool sent = mysql_real_query(mysql_.get(), text.data(), text.size()) == 0;
    permittedLocalFile_.clear();
    return sent;
  }

  std::optional<TDbResult> StoreResult() override {
    // The whole result is fetched into memory; a null result means the statement returned no
    // result set or storing it failed.
    std::unique_ptr<MYSQL_RES, TFreeResult> stored(mysql_store_result(mysql_.get()));
    if (!stored) return std::nullopt;
    TDbResult result;
    const unsigned int count = mysql_num_fields(stored.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(stored.get());
    for (unsigned int i = 0; i < count; ++i) result.columns.emplace_back(fields[i].name, fields[i].name_length);
    // The row count is known here because the result is stored.
    result.rows.reserve(mysql_num_rows(stored.get()));
    while (MYSQL_ROW row = mysql_fetch_row(stored.get())) {
      const unsigned long* lengths = mysql_fetch_lengths(stored.get());
      auto& values = result.rows.emplace_back();
      values.reserve(count);
      // The lengths keep values that hold NUL bytes whole; a SQL NULL becomes an empty string, the
      // same as ''.
      for (unsigned int i = 0; i < count; ++i) values.emplace_back(row[i] ? std::string(row[i], lengths[i]) : std::string());
    }
    return result;
  }

  // Rows are read from the server one at a time. Resetting used_ frees any earlier streamed result
  // first.
  bool UseResult() override {
    used_.reset(mysql_use_result(mysql_.get()));
    if (!used_) return false;
    const unsigned int count = mysql_num_fields(used_.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(used_.get());
    // One flag per column, handed out with each row so the reader can treat BIT values, which come
    // as raw bytes.
    bitColumns_ = std::make_unique<bool[]>(count);
    for (unsigned int i = 0; i < count; ++i) bitColumns_[i] = fields[i].type == MYSQL_TYPE_BIT;
    return true;
  }

  bool FetchRow(TRowView& row) override {
    MYSQL_ROW values = mysql_fetch_row(used_.get());
    if (!values) return false;
    // The row points into library memory that stays valid until the next fetch or EndResult.
    row.values = values;
    row.lengths = mysql_fetch_lengths(used_.get());
    row.count = mysql_num_fields(used_.get());
    row.bitColumns = bitColumns_.get();
    return true;
  }

  // Frees the streamed result, which ends the row-by-row reading.
  void EndResult() override { used_.reset(); }

  std::uint64_t AffectedRows() override { return mysql_affected_rows(mysql_.get()); }
  unsigned WarningCount() override { return mysql_warning_count(mysql_.get()); }
  std::string ErrorText() override { return mysql_error(mysql_.get()); }
  unsigned ErrorNumber() override { return mysql_errno(mysql_.get()); }
  // The version as one number, major times 10000 plus minor times 100 plus patch; for example,
  // 10.6.12 gives 100612.
  unsigned long ServerVersion() override { return mysql_get_server_version(mysql_.get()); }

 private:
  // Declared first and so destroyed last: members are destroyed in reverse order, so used_ is
  // freed before the connection closes.
  std::unique_ptr<MYSQL, TCloseMysql> mysql_;
  std::unique_ptr<MYSQL_RES, TFreeResult> used_;  // a result being read row by row
  std::unique_ptr<bool[]> bitColumns_;             // and which of its columns are BIT columns
  bool connected_ = false;
  std::string permittedLocalFile_;
  // Its address is registered with the library in Connect, so it must stay where it is while the
  // handle lives.
  TLocalFileRequest localFile_;
};

}  // namespace

// Throws std::bad_alloc when no client handle can be made.
std::unique_ptr<TClientLink> MakeMariaDbLink() { return std::make_unique<TMariaDbLink>(); }

}  // namespace sorvane
