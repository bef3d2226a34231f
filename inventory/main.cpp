// inventory: the chain of netinv and emisinv as one batch command, and the
// products built on their code.
#include "inventory/commands.h"

int main(int argc, char** argv) { return inventory::run(argc, argv); }
