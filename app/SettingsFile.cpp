// One settings file of the INI layout, kept by SimpleIni.
#include "app/SettingsFile.h"

#define SI_NO_CONVERSION  // values are the program's own byte strings
#include <SimpleIni.h>

#include <cerrno>
#include <cstdio>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

#include "support/Failure.h"
#include "support/FileUtils.h"
#include "support/PlatformFiles.h"

namespace sorvane {

namespace {

constexpr std::size_t kMaxValueLength = 2047;

// SimpleIni keeps a comment only in front of a section or key, so comments at the end of the
// file ride on a section of our own while the file is held, and that section is cut off again on
// writing. Its name is one the file does not hold, so that no line of the file is taken for it.
std::string TrailerSectionFor(const std::string& text) {
  std::string name = "\x01trailing lines";
  while (text.find(name) != std::string::npos) name += '\x01';
  return "[" + name + "]";
}

// Sections added since loading follow the trailer; only its own line goes, and in a file that held
// nothing before, also the blank line that parts it from the first section.
std::string WithoutTrailerSection(std::string text, const std::string& trailerSection) {
  const std::string newline = SI_NEWLINE_A;
  const auto trailer = text.find(trailerSection);
  if (trailer != std::string::npos) {
    auto end = text.find('\n', trailer) + 1;
    if (trailer == 0)
      while (text.compare(end, newline.size(), newline) == 0) end += newline.size();
    text.erase(trailer, end - trailer);
  }
  while (text.ends_with(newline + newline)) text.resize(text.size() - newline.size());
  return text;
}

// Writes the text into a new file of a unique name beside `file`, made here and never through a
// link another account put there, with the permission bits `mode`, and renames it over `file`
// once whole. Gives 0 when done, otherwise the system's error number: that of creating the new
// file when it could not even be made, -1 when a later step failed (and the new file is gone).
int ReplaceFile(const std::filesystem::path& file, const std::string& text, std::filesystem::perms mode) {
  std::string part;
  TFileHandle out = CreateUniqueFile(platform::NameOfPath(file) + ".part-", part);
  if (!out) return errno != 0 ? errno : EIO;
  bool written = SetFileMode(out.get(), static_cast<unsigned>(mode)) &&
                 std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
  written = std::fclose(out.release()) == 0 && written;
  std::error_code error;
  if (written) std::filesystem::rename(platform::NativePath(part), file, error);
  if (written && !error) return 0;
  RemoveFile(part);
  return -1;
}

// Writes the text into the file itself, its permissions made `mode` before anything is touched;
// 0 when done, -1 otherwise.
int WriteInPlace(const std::filesystem::path& file, const std::string& text, std::filesystem::perms mode) {
  std::error_code error;
  // Only a file's owner may change them: a file written in place has them already.
  if ((std::filesystem::status(file, error).permissions() & std::filesystem::perms::mask) != mode)
    std::filesystem::permissions(file, mode, std::filesystem::perm_options::replace, error);
  if (error) return -1;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return out ? 0 : -1;
}

// The file a settings path stands for: a link keeps pointing at it.
std::filesystem::path LinkedFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const auto target = std::filesystem::read_symlink(path, error);
  return error ? path : path.parent_path() / target;
}

// The text goes into a file beside the settings file and replaces it only once it is whole, so a
// full disk leaves the settings as they were; only a folder that refuses a new file to this
// account has the settings file written in place. A new settings file is for its owner's eyes, and
// so is one that holds a stored password, which is only obscured; any other keeps its permissions.
void WriteWholeFile(const std::string& path, const std::string& text, bool ownerOnly) {
  namespace fs = std::filesystem;
  const fs::path file = LinkedFile(platform::NativePath(path));
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  const fs::perms mode = fs::exists(status) && !ownerOnly ? status.permissions() & fs::perms::mask
                                                          : fs::perms::owner_read | fs::perms::owner_write;
  // A settings file that may not be written is not replaced either.
  if (fs::exists(status) && !std::ofstream(file, std::ios::binary | std::ios::app))
    throw Failure("EIniFileException", "Unable to write to " + path);
  errno = 0;
  int outcome = ReplaceFile(file, text, mode);
  if (outcome == EACCES || outcome == EPERM) outcome = WriteInPlace(file, text, mode);
  if (outcome != 0) throw Failure("EIniFileException", "Unable to write to " + path);
}

}  // namespace

struct TSettingsFile::TIni {
  CSimpleIniA ini;
  std::string trailerSection;
};

std::optional<int> IntegerOfText(const std::string& text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

TSettingsFile::TSettingsFile(std::string path) : path_(std::move(path)), ini_(std::make_unique<TIni>()) {
  ini_->ini.SetSpaces(false);
  // A file not made yet, or one that cannot be read, holds no settings.
  const std::string text = ReadFileText(path_).value_or("");
  ini_->trailerSection = TrailerSectionFor(text);
  if (ini_->ini.LoadData(text + "\n" + ini_->trailerSection + "\n") < 0) ini_->ini.Reset();
}

TSettingsFile::~TSettingsFile() = default;

std::string TSettingsFile::ReadString(const std::string& section, const std::string& key,
                                      const std::string& fallback) const {
  const char* value = ini_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
  if (!value) return fallback;
  return std::string(value).substr(0, kMaxValueLength);
}

int TSettingsFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
  return IntegerOfText(ReadString(section, key, "")).value_or(fallback);
}

bool TSettingsFile::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void TSettingsFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (ini_->ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0)
    throw Failure("EIniFileException", "Unable to write to " + path_);
  std::string text;
  if (ini_->ini.Save(text) < 0) throw Failure("EIniFileException", "Unable to write to " + path_);
  WriteWholeFile(path_, WithoutTrailerSection(text, ini_->trailerSection), ownerOnly_);
}

void TSettingsFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace sorvane
