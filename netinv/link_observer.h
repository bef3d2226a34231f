// What a caller may watch of the network input, the link pass and the
// off-network pass: each link record as read and where it went, each VMT
// record a link writes, each stored link's fate, and what the off-network
// pass placed of each county's total. The program passes no observer; then
// each hook costs one predictable branch per link, and the off-network pass
// is built without one.
#pragma once

#include <cstdint>

#include "netinv/builtin_tables.h"
#include "netinv/gridal.h"
#include "netinv/network.h"
#include "vmtrecord/vmt_record.h"

namespace netinv {

enum class LinkStorage {
  stored,      // at `index` in the link table
  dropped,     // facility 7 or 9: never stored
  not_stored,  // the link table was full
};

// One link record of the control-card file, after the separator record.
struct LinkRead {
  int line = 0;           // record number in the control-card file, from 1
  const Link* as_read{};  // the fields as read: facility not recoded, capacity as on the card
  LinkStorage storage = LinkStorage::stored;
  int index = -1;  // stored: the index in the link table (network.links[index] as stored)
};

enum class LinkStatus {
  accepted,  // split and distributed; all its records written
  bypassed,  // failed a screening test, or could not be split (`reason`)
  stopped,   // met a cell that holds three other counties; keeps the records written before
};

// Why a link is not accepted: the first failing test, in the link pass's order.
enum class LinkReason {
  none,
  no_lanes,            // lanes not above 0
  no_volume,           // volume not above 0
  facility_range,      // facility above 6 (as recoded) or below 1
  centroid_connector,  // facility 5 from a node below 1700
  area_type_range,     // area type outside 1 to 6
  zone_range,          // factor zone outside 1 to 72
  node_without_card,   // a node has no node card (or lies outside 1 to 15000)
  too_many_grid_lines,
  far_off_grid,
  fourth_county,  // status stopped
};

// The fate of one stored link.
struct LinkFate {
  int index = 0;  // in the link table
  LinkStatus status = LinkStatus::accepted;
  LinkReason reason = LinkReason::none;
  // Derived once the screening tests pass (reason none or from
  // node_without_card on); 0 otherwise.
  float factored_volume = 0;  // volume times the zonal factor
  int county = 0, state = 0, fclass = 0;
  // Grid kilometres of the ends: of each end whose node has a node card.
  bool has_ends = false;  // both
  bool has_a = false, has_b = false;
  float a_east_km = 0, a_north_km = 0, b_east_km = 0, b_north_km = 0;
  // The split over the grid (nseg 0 when not split) and how many of its
  // segments lie outside the cell tables.
  const Segments* segments{};
  int cells_outside = 0;
  int records = 0;  // VMT records the link wrote
};

// What a distributed link wrote in each hour: its records' PVMT summed, and
// their PSPED (one speed per link and hour). Indexed by hour 1 to 24.
struct HourTotals {
  std::int64_t pvmt[25];
  std::int16_t psped[25];  // 0: no record in the hour
};

// What the off-network pass made of each county's total (OFFTOT), by
// county code 1 to 12: the PVMT of the records it wrote, summed, and
// whether any of them has an OVMT other than 0; and whether a slot outside
// the 33 x 41 grid, whose share is never written, has an OVMT other than 0.
struct OffnetTotals {
  std::int64_t placed_pvmt[kOffNetCounties + 1];
  bool placed[kOffNetCounties + 1];
  bool unwritten[kOffNetCounties + 1];
};

// The pointers in what the observer is told are valid during the call only.
class LinkObserver {
 public:
  virtual ~LinkObserver() = default;
  // Every link record, in file order, as the network input reads it.
  virtual void on_link_record(const LinkRead&) {}
  // With the link table full: true reads on and reports the rest as
  // not_stored; false (the program's way) ends the run with status 1.
  virtual bool read_past_full_table() { return false; }
  // Every VMT record the link pass writes for the stored link `index`,
  // before that link's fate.
  virtual void on_record(int /*index*/, const vmtrecord::VmtRecord&) {}
  // Where to add up each distributed link's records by hour, in place of a
  // call to on_record per record: set from zero for every link the pass
  // distributes, complete at that link's fate. Null: on_record is called.
  virtual HourTotals* hour_totals() { return nullptr; }
  // False, for a caller that keeps neither the VMT file nor the cell
  // tables' VMT: the pass writes no records and adds nothing to the cells'
  // and the counties' VMT. The county slots are claimed, the listing is
  // written and the observer is told as ever. Asked once for each link the
  // pass distributes, before its records and after the fate of the stored
  // link before it: a caller may keep the VMT of some links only (a
  // county's slots and CTYVMT hold its own links' VMT alone).
  virtual bool keeps_vmt() { return true; }
  // Every stored link, in table order, once the pass is done with it.
  virtual void on_link_fate(const LinkFate&) {}
  // Where the off-network pass adds up what it placed, set from zero when
  // it starts. Null: the pass runs as without an observer.
  virtual OffnetTotals* offnet_totals() { return nullptr; }
};

}  // namespace netinv
