// One settings file of the INI layout: read whole when opened, written back at every key.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace sorvane {

// Decimal, or hexadecimal after "0x", with an optional sign; nothing for any other text.
std::optional<int> IntegerOfText(const std::string& text);

class TSettingsFile {
 public:
  // A missing or unreadable file reads as an empty one.
  explicit TSettingsFile(std::string path);
  ~TSettingsFile();
  TSettingsFile(const TSettingsFile&) = delete;
  TSettingsFile& operator=(const TSettingsFile&) = delete;

  // Section and key names match without regard to case; values are cut to 2047 characters.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
  int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;

  // Replaces one value and writes the file at once, keeping every other line; creates the
  // key, the section or the file (readable by its owner only). The file is replaced by a new one
  // made beside it under a unique name. Raises "Unable to write to " and the path when the file
  // cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // From now on every write leaves the file readable and writable by its owner alone, whatever
  // its mode was: for a file that holds a stored password.
  void KeepToOwner() { ownerOnly_ = true; }

 private:
  struct TIni;
  std::string path_;
  std::unique_ptr<TIni> ini_;
  bool ownerOnly_ = false;
};

}  // namespace sorvane
