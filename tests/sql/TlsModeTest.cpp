// What a connect that TLS refused says, from the words of each TLS library the client library
// may be built with (OpenSSL or GnuTLS on Linux, Schannel on Windows).
#include <gtest/gtest.h>

#include "sql/TlsMode.h"

namespace sorvane {
namespace {

constexpr unsigned kTlsError = 2026;

TEST(TlsFailure, EachLibrarysWordsGiveTheSameSentence) {
  const std::string schannel = "TLS/SSL error: Server certificate validation failed. ";
  const struct {
    TTlsMode mode;
    const char* caFile;
    unsigned error;
    std::string library;
    std::string sentence;  // without the library's words in brackets
  } cases[] = {
      {TTlsMode::Verify, "ca.pem", kTlsError, "TLS/SSL error: Validation of SSL server certificate failed",
       "The certificate of the server db is not issued for the host name db"},
      {TTlsMode::Verify, "ca.pem", kTlsError,
       schannel + "The certificate's CN name does not match the passed value. Err",
       "The certificate of the server db is not issued for the host name db"},
      {TTlsMode::Verify, "ca.pem", kTlsError,
       schannel + "A certificate chain processed, but terminated in a root certificate which is not",
       "The certificate of the server db does not verify against the CA file ca.pem"},
      {TTlsMode::Verify, "", kTlsError, "TLS/SSL error: self-signed certificate in certificate chain",
       "The certificate of the server db does not verify against the system's trusted certificates"},
      {TTlsMode::Required, "", kTlsError, "TLS/SSL error: unexpected eof while reading",
       "The TLS handshake with the server db failed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConnectFailureText(c.mode, "db", c.caFile, c.error, c.library), c.sentence + " (" + c.library + ").");
  }
  const std::string refused = "SSL connection error: SSL is required, but the server does not support it";
  EXPECT_EQ(ConnectFailureText(TTlsMode::Verify, "db", "", kTlsError, refused), UnencryptedRefusal(TTlsMode::Verify, "db"));
  // Failures that are no TLS failure, or in a mode that asked for none, are the library's own words.
  EXPECT_EQ(ConnectFailureText(TTlsMode::Verify, "db", "", 1045, "Access denied"), "Access denied");
  EXPECT_EQ(ConnectFailureText(TTlsMode::Off, "db", "", kTlsError, "TLS/SSL error: x"), "TLS/SSL error: x");
}

}  // namespace
}  // namespace sorvane
