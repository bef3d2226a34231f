/*
 * Takes the stored links one at a time from screening through the grid split and derived values to
 * the hourly distribution. A link that fails on the way is counted as bypassed, and the pass moves
 * on to the next. One segment buffer serves the whole pass, so what it holds belongs to the
 * current link alone. The cell tables build up from link to link. With an observer, each link ends
 * in a fate report, whichever way it left the pass.
 */
#include "netinv/link_pass.h"

#include "netinv/builtin_tables.h"
#include "netinv/gridal.h"
#include "netinv/hourly_distribution.h"
#include "netinv/link_observer.h"
#include "recio/layout.h"
#include "recio/transfer.h"

namespace netinv {
namespace {

using recio::RecordLayout;

const RecordLayout kRunSummary(
    "'1  INPUT FILE READ - RECORDS READ -',I8,'  RECORDS',' BYPASSED =',I8");
// I6 right-justifies each node in six columns: nodes 1700 and 42 print as "  1700    42" after the
// text.
const RecordLayout kNodeWithoutCard("'   LINK BYPASSED - NODE WITHOUT NODE CARD',2I6");
const RecordLayout kTooManyGridLines("'   LINK BYPASSED - CROSSES MORE THAN 98 GRID LINES',2I6");
const RecordLayout kFarOffGrid("'   LINK BYPASSED - NODE FAR OFF THE GRID',2I6");

// The screening tests, in their order: the first that fails, or none when
// the link enters the inventory.
LinkReason screening_fault(const Link& l, int zones) {
  if (!(l.lanes > 0)) return LinkReason::no_lanes;
  // The negated form also turns away a NaN volume, which a test for volume <= 0 would let through.
  if (!(l.volume > 0.0f)) return LinkReason::no_volume;
  // The facility tests exclude one another, so their order among themselves cannot change the
  // reason. Their place before the area and zone tests does: facility 0 with area 9 reports
  // facility_range.
  if (l.facility > 6) return LinkReason::facility_range;
  if (l.facility == 5 && l.anode < 1700) return LinkReason::centroid_connector;
  if (l.facility < 1) return LinkReason::facility_range;
  if (l.area < 1 || l.area > 6) return LinkReason::area_type_range;
  // Later code indexes zonfac and zoncty by zone without a check and relies on this test.
  if (l.zone < 1 || l.zone > zones) return LinkReason::zone_range;
  return LinkReason::none;
}

bool has_node_card(const Network& network, int node) {
  // The range must be tested first, since it guards the index into has_card.
  return node >= 1 && node <= kMaxNodes && network.has_card[node];
}

// The node tables' entries of a link kNodesAhead links ahead, fetched
// while this one is screened. Without them and those of the hourly
// distribution netinv takes 3.5% longer at the table limits
// (bench/README.md); they change no result.
constexpr int kNodesAhead = 8;

void prefetch_nodes(const Network& network, const Link& l) {
  for (const int node : {int{l.anode}, int{l.bnode}}) {
    // Nodes come unscreened from the card here, so one outside the tables must not be used as an
    // index.
    if (node < 0 || node > kMaxNodes) continue;
    __builtin_prefetch(&network.has_card[node]);
    __builtin_prefetch(&network.x[node]);
    __builtin_prefetch(&network.y[node]);
  }
}

// Facilities 1 and 2 give class 1, 3 and 4 give 2, 5 and 6 give 3. Screening has already ruled out
// other values.
int functional_class(int facility) { return facility <= 2 ? 1 : facility <= 4 ? 2 : 3; }

// Splits the link over the grid; the reason (with its listing line) when
// it cannot be split.
LinkReason split_link(const Network& network, const Link& l, GridOrigin origin, Segments& segments,
                      recio::TextChannel& listing) {
  // east_km and north_km index the node tables unchecked, so both ends must pass before gridal's
  // arguments are formed.
  if (!has_node_card(network, l.anode) || !has_node_card(network, l.bnode)) {
    // gridal does not run on this path, so the previous link's segments would otherwise still
    // count.
    segments.nseg = 0;
    recio::write(listing, kNodeWithoutCard, l.anode, l.bnode);
    return LinkReason::node_without_card;
  }
  const GridalStatus status =
      gridal(east_km(network, l.anode), north_km(network, l.anode), east_km(network, l.bnode),
             north_km(network, l.bnode), segments, origin);
  if (status == GridalStatus::too_many_lines) {
    recio::write(listing, kTooManyGridLines, l.anode, l.bnode);
    return LinkReason::too_many_grid_lines;
  }
  if (status == GridalStatus::off_scale) {
    recio::write(listing, kFarOffGrid, l.anode, l.bnode);
    return LinkReason::far_off_grid;
  }
  return LinkReason::none;
}

// Call only for a link that passed screening. Facility 6 and area 6 share the values of 5: such a
// link gets speed arguments 5.0 and 5.0, hour area 5 and class 3.
LinkValues derive_values(const Link& l, const FactorTables& factors) {
  LinkValues v;
  v.anode = l.anode;
  v.bnode = l.bnode;
  v.distance = l.distance;
  v.adjusted_volume = factors.zonfac[l.zone] * l.volume;
  v.county = factors.region.zoncty[l.zone];
  v.zone = l.zone;
  v.speed_facility = l.facility == 6 ? 5.0f : static_cast<float>(l.facility);
  v.speed_area = l.area == 6 ? 5.0f : static_cast<float>(l.area);
  v.lane_capacity = l.capacity;
  v.lanes = static_cast<float>(l.lanes);
  v.fclass = functional_class(l.facility);
  v.hour_area = l.area == 6 ? 5 : l.area;
  return v;
}

// Out of line: only a caller that watches the pass pays for it.
[[gnu::noinline]] void report_fate(LinkObserver& observer, const Network& network,
                                   const FactorTables& factors, int index, LinkReason reason,
                                   const LinkValues* values, const Segments& segments,
                                   Distribution done) {
  const Link& l = network.links[index];
  LinkFate fate;
  fate.index = index;
  fate.reason = reason;
  fate.status = reason == LinkReason::none            ? LinkStatus::accepted
                : reason == LinkReason::fourth_county ? LinkStatus::stopped
                                                      : LinkStatus::bypassed;
  // Null for a link that failed screening, whose zone may be no valid index; the derived fields
  // then stay 0.
  if (values) {
    fate.factored_volume = values->adjusted_volume;
    fate.county = values->county;
    fate.state = factors.region.ctyst[values->county];
    fate.fclass = values->fclass;
  }
  // Looked up afresh whatever the reason: a link bypassed for its lanes may have both ends, and
  // one bypassed for a missing card may still have one.
  fate.has_a = has_node_card(network, l.anode);
  fate.has_b = has_node_card(network, l.bnode);
  fate.has_ends = fate.has_a && fate.has_b;
  if (fate.has_a) {
    fate.a_east_km = east_km(network, l.anode);
    fate.a_north_km = north_km(network, l.anode);
  }
  if (fate.has_b) {
    fate.b_east_km = east_km(network, l.bnode);
    fate.b_north_km = north_km(network, l.bnode);
  }
  // Points into the pass's reused buffer, which the next link overwrites.
  fate.segments = &segments;
  for (int k = 0; k < segments.nseg; ++k)
    if (!inside_cell_tables(segments.grx[k], segments.gry[k])) ++fate.cells_outside;
  fate.records = done.records;
  observer.on_link_fate(fate);
}

}  // namespace

LinkPassCounts run_link_pass(const Network& network, const FactorTables& factors, CellTables& cells,
                             recio::TextChannel& listing, recio::RecordFile& vmt,
                             LinkObserver* observer) {
  LinkPassCounts counts{network.link_count, 0};
  Segments segments;
  // The region's, once for the pass.
  const int zones = factors.region.zones;
  const GridOrigin origin{factors.region.east_offset(), factors.region.north_offset()};
  // Table order matters: county slots in a cell go to the links that come first, which decides
  // where a later link is stopped.
  for (int n = 0; n < network.link_count; ++n) {
    const Link& l = network.links[n];
    // The nodes of a link a few ahead, which lie anywhere in the node tables.
    if (n + kNodesAhead < network.link_count)
      prefetch_nodes(network, network.links[n + kNodesAhead]);
    LinkReason reason = screening_fault(l, zones);
    if (reason != LinkReason::none) {
      ++counts.bypassed;
      // Keeps the previous link's segments out of this link's fate.
      segments.nseg = 0;
      if (observer) report_fate(*observer, network, factors, n, reason, nullptr, segments, {});
      continue;
    }
    reason = split_link(network, l, origin, segments, listing);
    // Derived even when the split failed, because the fate report carries these values.
    const LinkValues v = derive_values(l, factors);
    if (reason != LinkReason::none) {
      ++counts.bypassed;
      if (observer) report_fate(*observer, network, factors, n, reason, &v, segments, {});
      continue;
    }
    // A stopped link is not added to bypassed. With 1000 stored and 30 bypassed, 970 were
    // distributed, stopped ones included.
    const Distribution done =
        distribute_link(v, segments, factors, cells, listing, vmt, observer, n);
    if (observer)
      report_fate(*observer, network, factors, n, done.stopped ? LinkReason::fourth_county : reason,
                  &v, segments, done);
  }
  return counts;
}

void write_run_summary(const LinkPassCounts& counts, recio::TextChannel& listing) {
  recio::write(listing, kRunSummary, counts.stored, counts.bypassed);
}

}  // namespace netinv
