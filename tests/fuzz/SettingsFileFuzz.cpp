// Fuzzes the settings file reader, and Save settings on whatever it read: the file is written
// to a scratch file, read, saved over and read again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Settings.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzFolders.h"

namespace {

// The longest value the reader may return: FitsValueLength holds every checked field to it, so a
// longer value in the file must not come back whole from ReadSettings.
constexpr std::size_t kMaxValueLength = 2047;
// Both reads get this same default, so a save path that the file lacks resolves alike in the first
// and the second read and the savePath comparison stays fair.
const std::string kDefaultSavePath = "/home/someone/MySqlBackup";

// Checks ten string fields of the settings, the install ones included; the password is not among
// them.
bool FitsValueLength(const sorvane::TSettings& s) {
  for (const std::string* value : {&s.host, &s.login, &s.dbName, &s.savePath, &s.install.db1, &s.install.dbFile1,
                                   &s.install.db2, &s.install.dbFile2, &s.install.sqlFile1, &s.install.sqlFile2}) {
    if (value->size() > kMaxValueLength) return false;
  }
  return true;
}

// Compares the six install fields, which Save settings does not write and so must come back as
// they were read.
bool SameInstall(const sorvane::TInstallSettings& a, const sorvane::TInstallSettings& b) {
  return a.db1 == b.db1 && a.dbFile1 == b.dbFile1 && a.db2 == b.db2 && a.dbFile2 == b.dbFile2 &&
         a.sqlFile1 == b.sqlFile1 && a.sqlFile2 == b.sqlFile2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvane;
  using fuzz::Require;
  // One file in the process folder, overwritten by every input, so inputs never pile up files.
  const std::string path = (fuzz::ProcessFolder() / "sorvane.ini").string();
  fuzz::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size));

  const TSettings read = ReadSettings(path, kDefaultSavePath);
  Require(FitsValueLength(read), "a value is read up to 2047 characters");

  // Save settings writes only these five values over the file; the second read then shows both
  // that they round-trip and that dbName, proMode and the install fields survive from what the
  // file held.
  WriteSettings(path, {read.host, read.login, read.savePath, read.singleBkFile, read.password});
  const TSettings again = ReadSettings(path, kDefaultSavePath);
  Require(again.host == read.host && again.login == read.login && again.savePath == read.savePath &&
              again.singleBkFile == read.singleBkFile && again.password == read.password,
          "what Save settings writes reads back unchanged");
  Require(again.dbName == read.dbName && again.proMode == read.proMode && SameInstall(again.install, read.install),
          "Save settings keeps the values it does not write");
  return 0;
}
