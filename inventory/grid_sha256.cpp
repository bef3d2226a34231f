/*
 * Reads a file in blocks through OpenSSL's digest interface and spells the result as hex. The hex
 * text is changed only on success, the reason only on failure.
 */
#include "inventory/grid_sha256.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace inventory {

bool file_sha256(const std::string& path, std::string& hex, std::string& why) {
  // The deleters of this and the digest context release both on every return.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    why = path + ": " + std::strerror(errno);
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    why = "SHA-256 is not available";
    return false;
  }
  unsigned char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    EVP_DigestUpdate(ctx.get(), buffer, n);
  // fread gives 0 at the end of the file and on an error alike; only ferror tells them apart.
  if (std::ferror(file.get())) {
    why = path + ": read error";
    return false;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &size);
  static const char kHex[] = "0123456789abcdef";
  hex.clear();
  // High half first: byte 0x3f becomes "3f", so the 32 bytes make 64 characters.
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return true;
}

}  // namespace inventory
