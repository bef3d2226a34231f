#include "inventory/links_source.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

#include "inventory/offnet_placement.h"
#include "netinv/cell_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/link_observer.h"
#include "netinv/link_pass.h"
#include "netinv/network.h"
#include "netinv/offnet_pass.h"
#include "netinv/run_state.h"
#include "netinv/vmt_codes.h"
#include "recio/files.h"
#include "recio/text_channel.h"
#include "vmtrecord/record_rules.h"

namespace inventory {

namespace {

RowStatus status_of(netinv::LinkStatus s) {
  switch (s) {
    case netinv::LinkStatus::accepted:
      return RowStatus::accepted;
    case netinv::LinkStatus::bypassed:
      return RowStatus::bypassed;
    case netinv::LinkStatus::stopped:
      return RowStatus::stopped;
  }
  return RowStatus::bypassed;
}

// The records of a link whose cell lies outside the 33 x 41 grid that
// emisinv accepts. The pass writes, in every hour it distributes (the first
// only, for a stopped link), one record for each segment it kept: in
// segment order up to a stop, those whose cell packs into PGRID.
int records_outside_grid(const netinv::LinkFate& fate) {
  if (fate.segments == nullptr || fate.records == 0) return 0;
  const int hours = fate.status == netinv::LinkStatus::stopped ? 1 : netinv::kHours;
  const netinv::Segments& s = *fate.segments;
  int kept = fate.records / hours, outside = 0;
  for (int k = 0; k < s.nseg && kept > 0; ++k) {
    const int east = s.grx[k], north = s.gry[k];
    if (!netinv::inside_cell_tables(east, north) && !netinv::packs_grid(east, north)) continue;
    --kept;
    if (vmtrecord::grid_faults(east, north) != 0) ++outside;
  }
  return outside * hours;
}

// Turns what the network input and the link pass report into rows.
class RowCollector final : public netinv::LinkObserver {
 public:
  RowCollector(LinkCollection& out, const netinv::Network& network,
               const netinv::FactorTables& factors)
      : out_(out), network_(network), need_(network, factors) {}

  netinv::OffnetTotals offnet;  // what the off-network pass placed

  void on_link_record(const netinv::LinkRead& read) override {
    const netinv::Link& l = *read.as_read;
    if (read.storage == netinv::LinkStorage::stored)
      row_of_[read.index] = static_cast<int>(out_.rows.size());
    LinkRow& row = out_.rows.emplace_back();
    row.record = read.line;
    row.anode = l.anode;
    row.bnode = l.bnode;
    row.facility_read = l.facility;
    row.area = l.area;
    row.zone = l.zone;
    row.lanes = l.lanes;
    row.distance = l.distance;
    row.volume = l.volume;
    row.stored = read.storage == netinv::LinkStorage::stored;
    if (read.storage == netinv::LinkStorage::dropped) row.status = RowStatus::dropped;
    if (read.storage == netinv::LinkStorage::not_stored) row.status = RowStatus::not_stored;
  }

  bool read_past_full_table() override { return true; }

  // The link's records added up by hour, in place of one call per record.
  netinv::HourTotals* hour_totals() override { return &hours_; }
  // The records go nowhere; the cells' VMT is kept only where the
  // off-network figures need it.
  bool keeps_vmt() override { return need_.needed(); }
  netinv::OffnetTotals* offnet_totals() override { return &offnet; }

  void on_link_fate(const netinv::LinkFate& fate) override {
    need_.on_fate(fate.index);
    LinkRow& row = out_.rows[static_cast<std::size_t>(row_of_[fate.index])];
    if (fate.status != netinv::LinkStatus::bypassed) take_hours(row, fate);
    const netinv::Link& stored = network_.links[fate.index];
    row.facility = stored.facility;
    row.capacity = stored.capacity;
    row.status = status_of(fate.status);
    row.reason = fate.reason;
    row.derived = fate.county != 0;
    row.factored_volume = fate.factored_volume;
    row.county = static_cast<std::int8_t>(fate.county);
    row.state = static_cast<std::int8_t>(fate.state);
    row.fclass = static_cast<std::int8_t>(fate.fclass);
    row.segments = fate.segments != nullptr ? fate.segments->nseg : 0;
    row.cells_outside = fate.cells_outside;
    row.records = fate.records;
    row.records_outside_grid = records_outside_grid(fate);
    row.has_a = fate.has_a;
    row.has_b = fate.has_b;
    row.ax = fate.a_east_km;
    row.ay = fate.a_north_km;
    row.bx = fate.b_east_km;
    row.by = fate.b_north_km;
  }

 private:
  // One speed per link and hour, so each hour's VMT is divided once:
  // VMT / speed = (PVMT / 100) / (PSPED / 100). The cells an accepted link
  // crosses (a segment longer than 0) have its travel.
  void take_hours(LinkRow& row, const netinv::LinkFate& fate) {
    std::int64_t pvmt = 0;
    double vehicle_hours = 0;
    for (int h = 1; h <= netinv::kHours; ++h) {
      pvmt += hours_.pvmt[h];
      if (hours_.psped[h] > 0)
        vehicle_hours += static_cast<double>(hours_.pvmt[h]) / hours_.psped[h];
    }
    row.pvmt = pvmt;
    row.vehicle_hours = vehicle_hours;
    if (fate.status != netinv::LinkStatus::accepted || fate.segments == nullptr || pvmt <= 0)
      return;
    const netinv::Segments& s = *fate.segments;
    for (int k = 0; k < s.nseg; ++k)
      if (s.pct[k] > 0.0f && netinv::inside_cell_tables(s.grx[k], s.gry[k]))
        out_.travel.cell[s.grx[k]][s.gry[k]] = true;
  }
  LinkCollection& out_;
  const netinv::Network& network_;
  OffnetVmtNeed need_;
  int row_of_[netinv::kMaxLinks];  // row of each stored link, set as it is stored
  netinv::HourTotals hours_;
};

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t whole_huge_pages(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* take_row_memory(std::size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  const std::size_t size = whole_huge_pages(bytes);
  for (;;) {
    // A mapping on a huge page's boundary: a larger one, trimmed.
    void* const raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw != MAP_FAILED) {
      const auto start = reinterpret_cast<std::uintptr_t>(raw);
      const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
      if (aligned > start) ::munmap(raw, aligned - start);
      if (const std::size_t after = start + kHugePage - aligned; after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), after);
      void* const memory = reinterpret_cast<void*>(aligned);
      ::madvise(memory, size, MADV_HUGEPAGE);  // a hint; ordinary pages when refused
      return memory;
    }
    // No room: what operator new does, so that running out of memory ends
    // here as everywhere else (recio's handler: the F6308 report).
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void give_back_row_memory(void* memory, std::size_t bytes) {
  if (bytes < kHugePage)
    ::operator delete(memory);
  else
    ::munmap(memory, whole_huge_pages(bytes));
}

NetinvState fresh_netinv_state() {
  // Zero, then the members' own start values: the value-initialisation
  // make_unique does, without writing every page.
  static_assert(std::is_trivially_destructible_v<netinv::RunState>);
  void* const memory = std::calloc(1, sizeof(netinv::RunState));
  if (memory == nullptr) return {nullptr, std::free};
  return {::new (memory) netinv::RunState, std::free};
}

void collect_links(std::string_view cards, netinv::RunState& state, LinkCollection& out) {
  netinv::RunState* const run = &state;
  DiscardedListing listing;
  const recio::TextHandle vehfact = recio::open_text("VEHFACT", recio::OpenMode::existing);
  const recio::TextHandle offnet = recio::open_text("OFFNET", recio::OpenMode::existing);
  const recio::TextHandle hourpct = recio::open_text("MHOURPCT.FAC", recio::OpenMode::existing);
  const recio::TextHandle zfact = recio::open_text("ZFACT", recio::OpenMode::existing);
  netinv::load_factor_tables({*vehfact, *offnet, *hourpct, *zfact}, listing, run->factors);
  auto collector = std::make_unique<RowCollector>(out, run->network, run->factors);
  out.rows.clear();
  out.rows.reserve(netinv::kMaxLinks + netinv::kMaxLinks / 8);
  const recio::TextHandle card_file = recio::open_text(cards, recio::OpenMode::existing);
  netinv::read_network(*card_file, listing, run->network, collector.get());
  // The records go nowhere; the observer has them added up by hour.
  const recio::RecordHandle vmt = recio::open_records("/dev/null", recio::OpenMode::existing);
  run->counts =
      netinv::run_link_pass(run->network, run->factors, run->cells, listing, *vmt, collector.get());
  netinv::run_offnet_pass(run->cells, run->factors, *vmt, collector.get());
  out.offnet = offnet_warnings(run->factors, collector->offnet);
}

}  // namespace inventory
