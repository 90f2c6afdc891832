// The SHA-256 digest of a file on Windows, through the system's own hashing (BCrypt).
#include "support/FileDigest.h"
#include "support/WideText.h"

#include <windows.h>
#include <bcrypt.h>

#include <memory>
#include <vector>

namespace sorvane {

namespace {

// Each kind of handle has its own deleter, so an early return closes whatever was opened so far,
// in reverse order of opening.
struct TCloseHandle {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct TCloseAlgorithm {
  void operator()(BCRYPT_ALG_HANDLE algorithm) const { BCryptCloseAlgorithmProvider(algorithm, 0); }
};
struct TDestroyHash {
  void operator()(BCRYPT_HASH_HANDLE hash) const { BCryptDestroyHash(hash); }
};

// NTSTATUS success and informational codes are non-negative, while error codes have the top bit
// set and are negative.
bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

std::optional<std::string> Sha256OfFile(const std::string& path) {
  // The link itself is opened, never what it names, and a link is refused as on POSIX.
  const HANDLE handle = CreateFileW(platform::WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::unique_ptr<void, TCloseHandle> file(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  // The reparse-point attribute means the opened entry is a link or another reparse point, so it
  // gets no digest, just as O_NOFOLLOW gives none on POSIX.
  if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return std::nullopt;

  BCRYPT_ALG_HANDLE algorithmHandle = nullptr;
  // Passing no implementation name selects the system's default SHA-256 provider.
  if (!Succeeded(BCryptOpenAlgorithmProvider(&algorithmHandle, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return std::nullopt;
  const std::unique_ptr<void, TCloseAlgorithm> algorithm(algorithmHandle);
  BCRYPT_HASH_HANDLE hashHandle = nullptr;
  // No hash-object buffer is passed, so the system allocates it. No secret is passed, so this is a
  // plain hash, not an HMAC.
  if (!Succeeded(BCryptCreateHash(algorithmHandle, &hashHandle, nullptr, 0, nullptr, 0, 0))) return std::nullopt;
  const std::unique_ptr<void, TDestroyHash> hash(hashHandle);

  std::vector<unsigned char> buffer(1 << 20);
  for (;;) {
    DWORD got = 0;
    // On a handle opened for synchronous reads, ReadFile succeeds with 0 bytes at the end of the
    // file, which ends the loop.
    if (!ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    if (!Succeeded(BCryptHashData(hashHandle, buffer.data(), got, 0))) return std::nullopt;
  }
  // The buffer is 32 bytes because that is the length of a SHA-256 digest, and BCryptFinishHash is
  // given exactly this size.
  unsigned char digest[32];
  if (!Succeeded(BCryptFinishHash(hashHandle, digest, sizeof digest, 0))) return std::nullopt;
  return HexDigits(digest, sizeof digest);
}

}  // namespace sorvane
