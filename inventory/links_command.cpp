// inventory links: not built yet.
#include "inventory/commands.h"

namespace inventory {

int links_command(Args) { return usage("links", "this command is not built yet"); }

}  // namespace inventory
