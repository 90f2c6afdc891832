// The program's settings in sorvane.ini.
#include "app/Settings.h"

#include "app/SettingsFile.h"
#include "support/EncryptionLib.h"

namespace sorvane {

namespace {

// The section names are written exactly as given; lookups ignore case.
constexpr char kGeneral[] = "General";
constexpr char kInstall[] = "Install";
// The cipher's chained mode, under the program's pass phrase.
constexpr bool kEcb = false;

}  // namespace

// Each key falls back on its own default, so a file with only "dbname" still yields host
// "localhost" and login "root". The booleans go through ReadBool, so "1", "0x1" or any other
// nonzero integer reads as true.
TSettings ReadSettings(const std::string& path, const std::string& defaultSavePath) {
  const TSettingsFile file(path);
  TSettings settings;
  settings.host = file.ReadString(kGeneral, "host", "localhost");
  settings.login = file.ReadString(kGeneral, "login", "root");
  settings.dbName = file.ReadString(kGeneral, "dbname", "");
  settings.savePath = file.ReadString(kGeneral, "savepath", defaultSavePath);
  settings.proMode = file.ReadBool(kGeneral, "Promode", false);
  settings.singleBkFile = file.ReadBool(kGeneral, "SingleBkFile", false);
  settings.keepPrevious = file.ReadBool(kGeneral, "keepprevious", true);
  settings.tlsMode = file.ReadString(kGeneral, "TlsMode", "");
  settings.tlsCaFile = file.ReadString(kGeneral, "TlsCaFile", "");
  settings.dataFiles = file.ReadString(kGeneral, "DataFiles", "");
  settings.connections = file.ReadString(kGeneral, "Connections", "");
  settings.install.db1 = file.ReadString(kInstall, "db1", "");
  settings.install.db2 = file.ReadString(kInstall, "db2", "");
  settings.install.dbFile1 = file.ReadString(kInstall, "dbfile1", "");
  settings.install.dbFile2 = file.ReadString(kInstall, "dbfile2", "");
  settings.install.sqlFile1 = file.ReadString(kInstall, "sqlfile1", "");
  settings.install.sqlFile2 = file.ReadString(kInstall, "sqlfile2", "");
  // The stored value is enciphered. It is deciphered with the program's pass phrase in chained
  // mode, the same pair that EncryptText uses below.
  settings.password = DecryptText(file.ReadString(kGeneral, "password", ""), kSettingsPassPhrase, kEcb);
  return settings;
}

// Each WriteString rewrites the whole file, so this function rewrites it five times. A failure
// part-way leaves the earlier keys already on disk.
void WriteSettings(const std::string& path, const TSavedSettings& settings) {
  TSettingsFile file(path);
  // The stored password is only obscured: whoever can read the file can read the password.
  if (!settings.password.empty()) file.KeepToOwner();
  file.WriteString(kGeneral, "host", settings.host);
  file.WriteString(kGeneral, "login", settings.login);
  file.WriteString(kGeneral, "savepath", settings.savePath);
  file.WriteBool(kGeneral, "SingleBkFile", settings.singleBkFile);
  // An empty password is stored as an empty value rather than as an enciphered empty string.
  file.WriteString(kGeneral, "password",
                   settings.password.empty() ? std::string() : EncryptText(settings.password, kSettingsPassPhrase, kEcb));
}

}  // namespace sorvane
