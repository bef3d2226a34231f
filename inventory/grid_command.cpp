// inventory grid: not built yet.
#include "inventory/commands.h"

namespace inventory {

int grid_command(Args) { return usage("grid", "this command is not built yet"); }

}  // namespace inventory
