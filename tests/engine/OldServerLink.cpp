// A client link that plays a server from before version 5.5, which still knows BACKUP TABLE
// and RESTORE TABLE: no server that can be installed today does.
#include "tests/engine/OldServerLink.h"

#include <fstream>

namespace sorvane::testing {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Names as the program joins them: separated by ",", a name in double quotes when it must be.
std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  std::string name;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        name += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == ',' && !quoted) {
      names.push_back(name);
      name.clear();
    } else {
      name += c;
    }
  }
  names.push_back(name);
  return names;
}

// "BACKUP TABLE a,b TO 'folder'" gives the names a, b and the folder.
bool ParseTableFileStatement(const std::string& text, const std::string& keyword, const std::string& joint,
                             std::vector<std::string>& tables, std::string& folder) {
  if (!StartsWith(text, keyword)) return false;
  const auto at = text.find(joint, keyword.size());
  if (at == std::string::npos) return false;
  tables = SplitNames(text.substr(keyword.size(), at - keyword.size()));
  const auto open = at + joint.size();
  const auto close = text.rfind('\'');
  if (close == std::string::npos || close < open) return false;
  folder = text.substr(open, close - open);
  return true;
}

TDbResult OutcomeRows(const std::string& db, const std::vector<std::string>& tables, const std::string& op,
                      const std::map<std::string, std::string>& failing) {
  TDbResult result{{"Table", "Op", "Msg_type", "Msg_text"}, {}};
  for (const auto& table : tables) {
    const auto failure = failing.find(table);
    if (failure == failing.end()) {
      result.rows.push_back({db + "." + table, op, "status", "OK"});
    } else {
      result.rows.push_back({db + "." + table, op, "error", failure->second});
      result.rows.push_back({db + "." + table, op, "status", "Operation failed"});
    }
  }
  return result;
}

class TOldServerLink : public TClientLink {
 public:
  explicit TOldServerLink(std::shared_ptr<TOldServer> server) : server_(std::move(server)) {}

  bool Connect(const TConnectSettings&) override {
    if (server_->refuseConnect) return Fail(1045, "Access denied for user 'root'@'localhost' (using password: YES)");
    up_ = true;
    return true;
  }
  bool Encrypted() override { return false; }
  bool Ping() override { return up_; }
  bool Query(const std::string& text, const std::string&) override {
    server_->received.push_back(text);
    result_.reset();
    errorNumber_ = 0;
    error_.clear();
    for (const auto& [prefix, message] : server_->refusals)
      if (StartsWith(text, prefix)) return Fail(1064, message);
    return Answer(text);
  }
  std::optional<TDbResult> StoreResult() override { return result_; }
  // The old server's results are short lists: read row by row, they are never asked for.
  bool UseResult() override { return false; }
  bool FetchRow(TRowView&) override { return false; }
  void EndResult() override {}
  std::uint64_t AffectedRows() override { return 0; }
  std::string ErrorText() override { return error_; }
  unsigned ErrorNumber() override { return errorNumber_; }
  unsigned long ServerVersion() override { return server_->version; }

 private:
  bool Fail(unsigned number, const std::string& message) {
    errorNumber_ = number;
    error_ = message;
    return false;
  }

  bool Answer(const std::string& text) {
    std::vector<std::string> tables;
    std::string folder;
    if (text == "SHOW DATABASES") {
      result_ = TDbResult{{"Database"}, {}};
      for (const auto& db : server_->databases) result_->rows.push_back({db.first});
    } else if (StartsWith(text, "SHOW TABLES FROM ")) {
      const std::string db = text.substr(17);
      const auto* list = server_->Tables(db);
      if (!list) return Fail(1049, "Unknown database '" + db + "'");
      result_ = TDbResult{{"Tables_in_" + db}, {}};
      for (const auto& table : *list) result_->rows.push_back({table});
    } else if (StartsWith(text, "USE ")) {
      if (!server_->Tables(text.substr(4))) return Fail(1049, "Unknown database '" + text.substr(4) + "'");
      current_ = text.substr(4);
    } else if (StartsWith(text, "DROP DATABASE IF EXISTS ")) {
      std::erase_if(server_->databases, [&](const auto& db) { return db.first == text.substr(24); });
    } else if (StartsWith(text, "CREATE DATABASE IF NOT EXISTS ")) {
      if (!server_->Tables(text.substr(30))) server_->databases.push_back({text.substr(30), {}});
    } else if (ParseTableFileStatement(text, "BACKUP TABLE ", " TO '", tables, folder)) {
      for (const auto& table : tables) {
        if (server_->failingTables.count(table)) continue;
        std::ofstream(folder + "/" + table + ".frm") << "definition of " << table;
        std::ofstream(folder + "/" + table + ".MYD") << "rows of " << table;
      }
      result_ = OutcomeRows(current_, tables, "backup", server_->failingTables);
    } else if (ParseTableFileStatement(text, "RESTORE TABLE ", " FROM '", tables, folder)) {
      auto failing = server_->failingTables;
      auto* list = server_->Tables(current_);
      for (const auto& table : tables) {
        if (!std::filesystem::exists(folder + table + ".frm")) failing.emplace(table, "Failed copying .frm file");
        else if (!failing.count(table) && list) list->push_back(table);
      }
      result_ = OutcomeRows(current_, tables, "restore", failing);
    }
    return true;
  }

  std::shared_ptr<TOldServer> server_;
  bool up_ = false;
  std::string current_;
  std::optional<TDbResult> result_;
  unsigned errorNumber_ = 0;
  std::string error_;
};

}  // namespace

std::vector<std::string>* TOldServer::Tables(const std::string& db) {
  for (auto& entry : databases)
    if (entry.first == db) return &entry.second;
  return nullptr;
}

TClientFactory TOldServer::Factory() {
  // The factory shares this server without owning it: the test keeps it alive.
  std::shared_ptr<TOldServer> server(this, [](TOldServer*) {});
  return [server] { return std::make_unique<TOldServerLink>(server); };
}

}  // namespace sorvane::testing
