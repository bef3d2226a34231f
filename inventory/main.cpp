// inventory: the chain of netinv and emisinv as one batch command, and the
// products built on their code.
#include "inventory/commands.h"
#include "outputs/process.h"

int main(int argc, char** argv) {
  outputs::start_process();
  const char* command = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  return outputs::run_guarded("inventory", command, 1, inventory::run, argc, argv);
}
