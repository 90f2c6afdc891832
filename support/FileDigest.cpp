// The SHA-256 digest of a file on POSIX systems, read in pieces through OpenSSL's digest interface.
#include "support/FileDigest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace sorvane {

namespace {

// With this deleter, the digest context is freed on every early return.
struct TFreeDigest {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The descriptor is kept on the heap so a unique_ptr with this deleter closes it on every return
// path.
struct TCloseFd {
  void operator()(const int* fd) const {
    close(*fd);
    delete fd;
  }
};

}  // namespace

std::optional<std::string> Sha256OfFile(const std::string& path) {
  // With O_NOFOLLOW, the open fails when the last part of the path is a symbolic link, so a link
  // gives no digest. O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const std::unique_ptr<const int, TCloseFd> file(new int(fd));
  const std::unique_ptr<EVP_MD_CTX, TFreeDigest> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  // The file is hashed 1 MiB at a time, so memory use does not grow with the file.
  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    // A read error gives nothing at all, never a digest of part of the file.
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got)) != 1) return std::nullopt;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return std::nullopt;
  // SHA-256 gives a length of 32, which becomes 64 hexadecimal digits.
  return HexDigits(digest, length);
}

}  // namespace sorvane
