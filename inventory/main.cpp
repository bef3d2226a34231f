// inventory: the chain of netinv and emisinv as one batch command, and the
// products built on their code.
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>

#include "inventory/commands.h"
#include "outputs/process.h"

int main(int argc, char** argv) {
  outputs::start_process();
  const char* command = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  // The fingerprints of the inputs are taken on a second thread; the
  // library they come from is started here, one digest made, where its
  // failure is seen (started there, short of memory, it crashes).
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (OPENSSL_init_crypto(0, nullptr) != 1 ||
      EVP_Digest("", 0, digest, &length, EVP_sha256(), nullptr) != 1) {
    std::fprintf(stderr, "inventory%s%s: out of memory (the SHA-256 library cannot start)\n",
                 command != nullptr ? " " : "", command != nullptr ? command : "");
    return 1;
  }
  return outputs::run_guarded("inventory", command, 1, inventory::run, argc, argv);
}
