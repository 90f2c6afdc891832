// A client link that plays a server from before version 5.5, which still knows BACKUP TABLE
// and RESTORE TABLE: no server that can be installed today does.
#include "tests/engine/OldServerLink.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace sorvane::testing {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Reads a statement word by word as the played server's parser would, under the default SQL mode
// (where "..." is a string, never a name). Remembers how far any reading got: a statement that no
// reading takes is refused with the server's syntax error, quoting the text from there.
class TStatementReader {
 public:
  explicit TStatementReader(const std::string& text) : text_(text) {}

  // Starts over at the beginning, to read the statement as another kind.
  TStatementReader& Restart() {
    at_ = 0;
    return *this;
  }

  bool Keywords(std::initializer_list<std::string_view> words) {
    for (const auto word : words)
      if (!Keyword(word)) return false;
    return true;
  }
  bool Symbol(char c) {
    SkipBlanks();
    if (at_ == text_.size() || text_[at_] != c) return false;
    Advance(1);
    return true;
  }
  // A bare name or one in backquotes.
  std::optional<std::string> Name() {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == '`') return Quoted('`');
    std::size_t end = at_;
    while (end < text_.size() && IsNameChar(text_[end])) ++end;
    if (end == at_) return std::nullopt;
    std::string name = text_.substr(at_, end - at_);
    Advance(end - at_);
    return name;
  }
  // Names separated by ",".
  std::optional<std::vector<std::string>> Names() {
    std::vector<std::string> names;
    do {
      auto name = Name();
      if (!name) return std::nullopt;
      names.push_back(*name);
    } while (Symbol(','));
    return names;
  }
  std::optional<std::string> String() {
    SkipBlanks();
    if (at_ == text_.size() || text_[at_] != '\'') return std::nullopt;
    return Quoted('\'');
  }
  bool End() {
    SkipBlanks();
    return at_ == text_.size();
  }

  std::string SyntaxError() const {
    std::size_t near = furthest_;
    while (near < text_.size() && std::isspace(static_cast<unsigned char>(text_[near]))) ++near;
    return "You have an error in your SQL syntax; check the manual that corresponds to your MySQL server version "
           "for the right syntax to use near '" +
           text_.substr(near, 80) + "' at line 1";
  }

 private:
  bool Keyword(std::string_view word) {
    SkipBlanks();
    if (text_.size() - at_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(text_[at_ + i])) != word[i]) return false;
    if (at_ + word.size() < text_.size() && IsNameChar(text_[at_ + word.size()])) return false;
    Advance(word.size());
    return true;
  }
  // The text between two QUOTE characters, a doubled one standing for itself.
  std::optional<std::string> Quoted(char quote) {
    std::string value;
    for (std::size_t i = at_ + 1; i < text_.size(); ++i) {
      if (text_[i] != quote) {
        value += text_[i];
      } else if (i + 1 < text_.size() && text_[i + 1] == quote) {
        value += quote;
        ++i;
      } else {
        Advance(i + 1 - at_);
        return value;
      }
    }
    return std::nullopt;
  }
  void SkipBlanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  void Advance(std::size_t count) {
    at_ += count;
    furthest_ = std::max(furthest_, at_);
  }

  const std::string& text_;
  std::size_t at_ = 0;
  std::size_t furthest_ = 0;
};

// "a READ,b WRITE" as LOCK TABLES takes it.
bool ReadLocks(TStatementReader& reader) {
  do {
    if (!reader.Name() || !(reader.Keywords({"READ"}) || reader.Keywords({"WRITE"}))) return false;
  } while (reader.Symbol(','));
  return true;
}

// Statements the played server takes without an effect that a test looks at: transactions,
// flushes and locks.
bool ReadStatementWithoutEffect(TStatementReader& r) {
  const bool read = r.Restart().Keywords({"BEGIN"}) || r.Restart().Keywords({"COMMIT"}) ||
                    r.Restart().Keywords({"FLUSH", "TABLES"}) || r.Restart().Keywords({"UNLOCK", "TABLES"}) ||
                    (r.Restart().Keywords({"LOCK", "TABLES"}) && ReadLocks(r));
  return read && r.End();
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
  unsigned WarningCount() override { return 0; }
  std::string ErrorText() override { return error_; }
  unsigned ErrorNumber() override { return errorNumber_; }
  unsigned long ServerVersion() override { return server_->version; }

 private:
  bool Fail(unsigned number, const std::string& message) {
    errorNumber_ = number;
    error_ = message;
    return false;
  }

  // Plays the statements this server is sent; anything else is refused as the server's parser would.
  bool Answer(const std::string& text) {
    TStatementReader r(text);
    std::optional<std::string> name;
    std::optional<std::vector<std::string>> tables;
    std::optional<std::string> folder;
    if (r.Keywords({"SHOW", "DATABASES"}) && r.End()) {
      result_ = TDbResult{{"Database"}, {}};
      for (const auto& db : server_->databases) result_->rows.push_back({db.first});
    } else if (r.Restart().Keywords({"SHOW", "TABLES", "FROM"}) && (name = r.Name()) && r.End()) {
      const auto* list = server_->Tables(*name);
      if (!list) return Fail(1049, "Unknown database '" + *name + "'");
      result_ = TDbResult{{"Tables_in_" + *name}, {}};
      for (const auto& table : *list) result_->rows.push_back({table});
    } else if (r.Restart().Keywords({"USE"}) && (name = r.Name()) && r.End()) {
      if (!server_->Tables(*name)) return Fail(1049, "Unknown database '" + *name + "'");
      current_ = *name;
    } else if (r.Restart().Keywords({"DROP", "DATABASE", "IF", "EXISTS"}) && (name = r.Name()) && r.End()) {
      std::erase_if(server_->databases, [&](const auto& db) { return db.first == *name; });
    } else if (r.Restart().Keywords({"CREATE", "DATABASE", "IF", "NOT", "EXISTS"}) && (name = r.Name()) && r.End()) {
      if (!server_->Tables(*name)) server_->databases.push_back({*name, {}});
    } else if (r.Restart().Keywords({"BACKUP", "TABLE"}) && (tables = r.Names()) && r.Keywords({"TO"}) &&
               (folder = r.String()) && r.End()) {
      for (const auto& table : *tables) {
        if (server_->failingTables.count(table)) continue;
        std::ofstream(*folder + "/" + table + ".frm") << "definition of " << table;
        std::ofstream(*folder + "/" + table + ".MYD") << "rows of " << table;
      }
      result_ = OutcomeRows(current_, *tables, "backup", server_->failingTables);
    } else if (r.Restart().Keywords({"RESTORE", "TABLE"}) && (tables = r.Names()) && r.Keywords({"FROM"}) &&
               (folder = r.String()) && r.End()) {
      auto failing = server_->failingTables;
      auto* list = server_->Tables(current_);
      for (const auto& table : *tables) {
        if (!std::filesystem::exists(*folder + table + ".frm")) failing.emplace(table, "Failed copying .frm file");
        else if (!failing.count(table) && list) list->push_back(table);
      }
      result_ = OutcomeRows(current_, *tables, "restore", failing);
    } else if (!ReadStatementWithoutEffect(r)) {
      return Fail(1064, r.SyntaxError());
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
