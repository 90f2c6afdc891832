// sorvane-tool's face of the password cipher: a request/answer loop for checking stored texts,
// and the enciphering of a password for a hand-prepared settings file.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/EncryptionLib.h"
#include "tools/ConsoleInput.h"
#include "tools/ToolCommand.h"

namespace sorvane::tool {

namespace {

// The empty byte string in requests and answers, which would otherwise be an invisible field.
constexpr std::string_view kEmptyField = "-";

// A malformed request line. RunCipher catches it and prints it as an "error: " answer, then goes
// on with the next line.
class TRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns each pair of hexadecimal digits into one byte, so "4a0f" gives the two bytes 0x4A and
// 0x0F. "-" stands for the empty byte string, and an odd digit count is rejected before any
// parsing.
std::string BytesFromHex(const std::string& field, const char* what) {
  if (field == kEmptyField) return {};
  if (field.size() % 2 != 0) throw TRequestError(std::string(what) + " has an odd number of hexadecimal digits");
  std::string bytes;
  for (std::size_t i = 0; i < field.size(); i += 2) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(field.data() + i, field.data() + i + 2, value, 16);
    // The end check catches a pair whose second character is not a digit: for "4g", from_chars
    // reads the 4 and stops one character early.
    if (ec != std::errc() || end != field.data() + i + 2) {
      throw TRequestError(std::string(what) + " is not hexadecimal: " + field);
    }
    bytes += static_cast<char>(value);
  }
  return bytes;
}

// Writes two lowercase digits per byte, high half first, so 0xA7 gives "a7". Going through
// unsigned char keeps bytes above 0x7F from shifting as negative values.
std::string HexFromBytes(const std::string& bytes) {
  if (bytes.empty()) return std::string(kEmptyField);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Only the exact texts "0" and "1" pass; "true" or "01" throw.
bool EcbFlag(const std::string& field) {
  if (field == "0" || field == "1") return field == "1";
  throw TRequestError("ECB must be 0 or 1, not " + field);
}

// The whole field must be decimal digits that fit 32 bits. For example, 4294967296 fails as out of
// range, and "12x" fails on the end check.
std::uint32_t Tick(const std::string& field) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, 10);
  if (field.empty() || ec != std::errc() || end != field.data() + field.size()) {
    throw TRequestError("a tick must be a decimal number from 0 to 4294967295, not " + field);
  }
  return value;
}

// A stored text field, where "-" stands for the empty text.
std::string TextField(const std::string& field) { return field == kEmptyField ? std::string() : field; }

std::string TextAnswer(const std::string& text) { return text.empty() ? std::string(kEmptyField) : text; }

// One request line to its answer line.
std::string AnswerCipherRequest(const std::string& line) {
  // Fields are split on whitespace, so extra spaces between them do not count. A field count other
  // than 6 for enc or 4 for dec falls through to the error below.
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  const std::string verb = fields.empty() ? std::string() : fields[0];
  if (verb == "enc" && fields.size() == 6) {
    const std::string passPhrase = BytesFromHex(fields[1], "PASSHEX");
    const TTickReadings ticks = {Tick(fields[3]), Tick(fields[4])};
    // The stored text passes through TextAnswer, so an empty result is answered as "-".
    return TextAnswer(EncryptText(BytesFromHex(fields[5], "PLAINHEX"), passPhrase, EcbFlag(fields[2]), ticks));
  }
  if (verb == "dec" && fields.size() == 4) {
    const std::string passPhrase = BytesFromHex(fields[1], "PASSHEX");
    // The stored text is passed on as it came, apart from "-"; the plain bytes come back as
    // hexadecimal.
    return HexFromBytes(DecryptText(TextField(fields[3]), passPhrase, EcbFlag(fields[2])));
  }
  throw TRequestError("expected \"enc PASSHEX ECB TICK1 TICK2 PLAINHEX\" or \"dec PASSHEX ECB STORED\"");
}

}  // namespace

// The exit status stays 0 even when some lines were answered with errors. Only an argument on the
// command line gives 2.
int RunCipher(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::cerr << "sorvane-tool cipher: takes no arguments; requests come on standard input\n";
    return 2;
  }
  // Each answer is flushed at once, so a driver can hold a conversation line by line.
  for (std::string line; std::getline(std::cin, line);) {
    // Without this, a CR from CR LF input would end up in the last field, where a hex or tick
    // check would reject it.
    StripLineEnd(line);
    try {
      std::cout << AnswerCipherRequest(line) << std::endl;
    } catch (const TRequestError& e) {
      std::cout << "error: " << e.what() << std::endl;
    }
  }
  return 0;
}

// Reads one password, possibly without echo, and prints its enciphered form for a settings file.
// Argument errors give status 2.
int RunEncryptPassword(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::cerr << "sorvane-tool encrypt-password: takes no arguments; the password comes on standard input\n";
    return 2;
  }
  const std::string password = ReadPassword();
  // The settings file keeps an empty password as the empty text, without enciphering.
  if (password.empty()) {
    std::cerr << "sorvane-tool encrypt-password: the password is empty; store the empty text\n";
    std::cout << '\n';
    return 0;
  }
  // Enciphered with the settings pass phrase and the ECB flag off, the same inputs each time this
  // command runs.
  std::cout << EncryptText(password, kSettingsPassPhrase, false) << '\n';
  return 0;
}

}  // namespace sorvane::tool
