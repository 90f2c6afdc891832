// The program's settings: what sorvane.ini holds, read at start and partly written by Save settings.
#pragma once

#include <string>

namespace sorvane {

// Section "Install": what the install run puts on a server, paths relative to the program.
struct TInstallSettings {
  std::string db1, dbFile1, db2, dbFile2, sqlFile1, sqlFile2;
};

struct TSettings {
  std::string host;
  std::string login;
  std::string dbName;  // the database of the unattended backup
  std::string savePath;
  bool proMode = false;  // the query console shows at start
  bool singleBkFile = false;
  // A restore copies the database it replaces first and puts it back when it fails.
  bool keepPrevious = true;
  std::string password;  // deciphered; empty when missing or damaged
  std::string tlsMode;   // TlsMode: off, preferred, required or verify; empty: preferred
  std::string tlsCaFile;  // TlsCaFile: the CA file that verify checks the server's certificate against
  std::string dataFiles;  // DataFiles: who writes and reads a backup's data files, program or server;
                          // empty: the program
  std::string connections;  // Connections: how many connections a backup or restore carries rows on,
                            // 1 to 8; empty: the default
  TInstallSettings install;
};

// What Save settings writes; every other value of the file stays as it is.
struct TSavedSettings {
  std::string host;
  std::string login;
  std::string savePath;
  bool singleBkFile = false;
  std::string password;  // as typed; enciphered on writing unless empty
};

// A missing file, section or key reads as its default; `defaultSavePath` is the backup
// folder when the file names none.
TSettings ReadSettings(const std::string& path, const std::string& defaultSavePath);

// Writes key by key into section "General"; a key that cannot be written raises
// "Unable to write to " and the path, and the keys before it stay written. Writing a password
// makes the file readable and writable by its owner alone, whatever its mode was.
void WriteSettings(const std::string& path, const TSavedSettings& settings);

}  // namespace sorvane
