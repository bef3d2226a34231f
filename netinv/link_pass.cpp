#include "netinv/link_pass.h"

#include "netinv/builtin_tables.h"
#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/gridal.h"
#include "netinv/hourly_distribution.h"
#include "netinv/network.h"
#include "recio/layout.h"
#include "recio/transfer.h"

namespace netinv {

LinkPassCounts link_pass_counts;

namespace {

using recio::RecordLayout;

const RecordLayout kRunSummary(
    "'1  INPUT FILE READ - RECORDS READ -',I8,'  RECORDS',' BYPASSED =',I8");
const RecordLayout kNodeWithoutCard("'   LINK BYPASSED - NODE WITHOUT NODE CARD',2I6");
const RecordLayout kTooManyGridLines("'   LINK BYPASSED - CROSSES MORE THAN 98 GRID LINES',2I6");
const RecordLayout kFarOffGrid("'   LINK BYPASSED - NODE FAR OFF THE GRID',2I6");

// The screening tests, in their order; true when the link enters the inventory.
bool passes_screening(const Link& l) {
  if (!(l.lanes > 0)) return false;
  if (!(l.volume > 0.0f)) return false;
  if (l.facility > 6) return false;
  if (l.facility == 5 && l.anode < 1700) return false;
  if (l.facility < 1) return false;
  if (l.area < 1 || l.area > 6) return false;
  if (l.zone < 1 || l.zone > kFactorZones) return false;
  return true;
}

bool has_node_card(int node) { return node >= 1 && node <= kMaxNodes && network.has_card[node]; }

float east_km(int node) { return network.x[node] / 100.0f * 1.6093f; }
float north_km(int node) { return (network.y[node] / 100.0f + 2000.0f) * 1.6093f; }

int functional_class(int facility) { return facility <= 2 ? 1 : facility <= 4 ? 2 : 3; }

// Splits the link over the grid; false (with its listing line) when it
// cannot be split.
bool split_link(const Link& l, Segments& segments, recio::TextChannel& listing) {
  if (!has_node_card(l.anode) || !has_node_card(l.bnode)) {
    recio::write(listing, kNodeWithoutCard, l.anode, l.bnode);
    return false;
  }
  const GridalStatus status =
      gridal(east_km(l.anode), north_km(l.anode), east_km(l.bnode), north_km(l.bnode), segments);
  if (status == GridalStatus::too_many_lines)
    recio::write(listing, kTooManyGridLines, l.anode, l.bnode);
  else if (status == GridalStatus::off_scale)
    recio::write(listing, kFarOffGrid, l.anode, l.bnode);
  return status == GridalStatus::ok;
}

}  // namespace

void run_link_pass(recio::TextChannel& listing, recio::RecordFile& vmt) {
  reset_cell_tables();
  link_pass_counts = {network.link_count, 0};
  static Segments segments;
  for (int n = 0; n < network.link_count; ++n) {
    const Link& l = network.links[n];
    if (!passes_screening(l) || !split_link(l, segments, listing)) {
      ++link_pass_counts.bypassed;
      continue;
    }
    LinkValues v;
    v.anode = l.anode;
    v.bnode = l.bnode;
    v.distance = l.distance;
    v.adjusted_volume = factors.zonfac[l.zone] * l.volume;
    v.county = ZONCTY[l.zone];
    v.zone = l.zone;
    v.speed_facility = l.facility == 6 ? 5.0f : static_cast<float>(l.facility);
    v.speed_area = l.area == 6 ? 5.0f : static_cast<float>(l.area);
    v.lane_capacity = l.capacity;
    v.lanes = static_cast<float>(l.lanes);
    v.fclass = functional_class(l.facility);
    v.hour_area = l.area == 6 ? 5 : l.area;
    distribute_link(v, segments, listing, vmt);
  }
}

void write_run_summary(recio::TextChannel& listing) {
  recio::write(listing, kRunSummary, link_pass_counts.stored, link_pass_counts.bypassed);
}

}  // namespace netinv
