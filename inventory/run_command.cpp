// inventory run: not built yet.
#include "inventory/commands.h"

namespace inventory {

int run_command(Args) { return usage("run", "this command is not built yet"); }

}  // namespace inventory
