#include "inventory/run_digest.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace inventory {

bool start_sha256() {
  static const bool started = [] {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // The digests are the default provider's SHA-256 whatever the system's
    // OpenSSL configuration says, whose reading would cost more than the
    // rest of the start. No table of every cipher and digest by name (the
    // digest is taken by EVP_sha256) and no cleanup at exit (the memory goes
    // with the process): some 0.4 ms less.
    constexpr std::uint64_t kOptions = OPENSSL_INIT_NO_LOAD_CONFIG |
                                       OPENSSL_INIT_NO_ADD_ALL_CIPHERS |
                                       OPENSSL_INIT_NO_ADD_ALL_DIGESTS | OPENSSL_INIT_NO_ATEXIT;
    return OPENSSL_init_crypto(kOptions, nullptr) == 1 &&
           EVP_Digest("", 0, digest, &length, EVP_sha256(), nullptr) == 1;
  }();
  return started;
}

bool hash_descriptor(int fd, RawDigest& out, const std::atomic<bool>* stop) {
  out = RawDigest{};
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    out.error = ENOMEM;  // OpenSSL's only way to fail here
    return false;
  }
  unsigned char buffer[1 << 16];
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return false;
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(out.size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      out.error = errno;
      return false;
    }
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(got)) != 1) {
      out.error = ENOMEM;
      return false;
    }
    out.size += static_cast<std::uint64_t>(got);
  }
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context.get(), out.sha256, &length) != 1 || length != sizeof out.sha256) {
    out.error = ENOMEM;
    return false;
  }
  return true;
}

bool hash_file(const char* path, RawDigest& out, const std::atomic<bool>* stop) {
  out = RawDigest{};
  const int fd = ::open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    out.error = errno;
    return false;
  }
  const bool hashed = hash_descriptor(fd, out, stop);
  ::close(fd);
  return hashed;
}

std::string hex_of(const RawDigest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest.sha256) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

FileDigest digest_of(const RawDigest& digest) { return FileDigest{digest.size, hex_of(digest)}; }

std::optional<FileDigest> digest_file(const std::string& path) {
  RawDigest raw;
  if (!hash_file(path.c_str(), raw)) {
    errno = raw.error;
    return std::nullopt;
  }
  return digest_of(raw);
}

}  // namespace inventory
