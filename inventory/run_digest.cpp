#include "inventory/run_digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace inventory {

std::optional<FileDigest> digest_file(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
  if (!file) return std::nullopt;
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  FileDigest digest;
  unsigned char buffer[1 << 16];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    if (got > 0 && EVP_DigestUpdate(context.get(), buffer, got) != 1) return std::nullopt;
    digest.size += got;
    if (got < sizeof buffer) break;
  }
  if (std::ferror(file.get())) return std::nullopt;
  unsigned char hash[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (EVP_DigestFinal_ex(context.get(), hash, &length) != 1) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  for (unsigned i = 0; i < length; ++i) {
    digest.sha256 += kHex[hash[i] >> 4];
    digest.sha256 += kHex[hash[i] & 0xF];
  }
  return digest;
}

}  // namespace inventory
