// The off-network pass: each county's off-network total spread over the
// occupied county slots of the 33 x 41 grid by their share of the county's
// arterial and local VMT, at the local-road speed of the cell.
#pragma once

#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "recio/record_file.h"
#include "vmtrecord/record_rules.h"

namespace netinv {

class LinkObserver;

using vmtrecord::kGridEast;
using vmtrecord::kGridNorth;

// One record per occupied slot and hour, after the link records. A county
// with no arterial or local VMT (CTYVMT 0) gets OVMT 0. An observer with
// offnet_totals() is told what each county's records hold and whether a
// slot outside the grid had a share, worked out as for the records.
void run_offnet_pass(const CellTables& cells, const FactorTables& factors, recio::RecordFile& vmt,
                     LinkObserver* observer = nullptr);

}  // namespace netinv
