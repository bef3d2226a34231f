// The rows of inventory links, from netinv's own code: its factor tables,
// network input and link pass, run on the files of the working directory,
// watched through the pass's observer. The listing goes to a channel that
// discards it and the VMT records to a record file nobody keeps.
#pragma once

#include <string_view>
#include <vector>

#include "inventory/links_map.h"
#include "inventory/links_row.h"

namespace inventory {

struct LinkCollection {
  std::vector<LinkRow> rows;  // one per link record, in file order
  TravelCells travel;
};

// The five input files must exist in the working directory. A record that
// netinv cannot read ends the process as it ends netinv (status 1).
void collect_links(std::string_view cards, LinkCollection& out);

}  // namespace inventory
