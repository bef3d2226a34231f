#include "inventory/run_digest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace inventory {

bool hash_file(const char* path, RawDigest& out, const std::atomic<bool>* stop) {
  out = RawDigest{};
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) {
    out.error = errno != 0 ? errno : ENOMEM;
    return false;
  }
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    out.error = ENOMEM;  // OpenSSL's only way to fail here
    return false;
  }
  unsigned char buffer[1 << 16];
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return false;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    if (got > 0 && EVP_DigestUpdate(context.get(), buffer, got) != 1) {
      out.error = ENOMEM;
      return false;
    }
    out.size += got;
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    out.error = errno != 0 ? errno : EIO;
    return false;
  }
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context.get(), out.sha256, &length) != 1 || length != sizeof out.sha256) {
    out.error = ENOMEM;
    return false;
  }
  return true;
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

std::optional<FileDigest> digest_file(const std::string& path) {
  RawDigest raw;
  if (!hash_file(path.c_str(), raw)) {
    errno = raw.error;
    return std::nullopt;
  }
  return FileDigest{raw.size, hex_of(raw)};
}

}  // namespace inventory
