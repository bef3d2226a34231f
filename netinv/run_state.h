// Everything netinv holds for one run: the factor tables, the network, the
// cell tables and the link pass's counts. Fixed size (some 3.5 MB): the
// program keeps it in static storage; a test or fuzz target makes a fresh
// one per run with std::make_unique<RunState>() (zero, as the phases expect).
#pragma once

#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/link_pass.h"
#include "netinv/network.h"

namespace netinv {

struct RunState {
  FactorTables factors;
  Network network;
  CellTables cells;
  LinkPassCounts counts;
};

}  // namespace netinv
