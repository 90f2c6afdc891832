// What the program's server tests share: a connection of their own that prepares databases and
// witnesses what the program did, and folders that the server, under its own account, can write
// into and read from.
#pragma once

#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sql/MariaDbLink.h"
#include "tests/SandboxLogin.h"

namespace sorvane {

class TAppServerFixture {
 public:
  // Connects the witness and sends this process's temporary files, the single-file backups'
  // working folder among them, into a folder of the test's own.
  void Start() {
    if (!admin_->Connect(testing::SandboxRoot()))
      qFatal("no server answers on 127.0.0.1:3306: run the tests through scripts/sandbox-server.sh");
    namespace fs = std::filesystem;
    fs::permissions(root_.path().toStdString(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string temp = Folder("tmp");
    qputenv("TMPDIR", QByteArray::fromStdString(temp));
  }

  void Admin(const std::string& sql) {
    if (!admin_->Query(sql, "")) qFatal("%s: %s", sql.c_str(), admin_->ErrorText().c_str());
    admin_->StoreResult();
  }

  // The first column of every row, as text. A refused query ends the test: an empty list from
  // a witness that could not look would pass every check for "nothing there".
  std::vector<std::string> Column(const std::string& sql) {
    if (!admin_->Query(sql, "")) qFatal("%s: %s", sql.c_str(), admin_->ErrorText().c_str());
    const auto result = admin_->StoreResult();
    if (!result) qFatal("%s: no result", sql.c_str());
    std::vector<std::string> values;
    for (const auto& row : result->rows) values.push_back(row.at(0));
    return values;
  }

  // A folder of that name that the server may write into; made when missing.
  std::string Folder(const std::string& name) {
    const std::string path = root_.filePath(QString::fromStdString(name)).toStdString();
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms::all);
    return path;
  }

 private:
  std::unique_ptr<TClientLink> admin_ = MakeMariaDbLink();
  QTemporaryDir root_;
};

}  // namespace sorvane
