// Off-network travel that the grid cannot take: a county whose OFFNET total
// netinv's off-network pass places nowhere (no arterial or local travel of
// the county in the 33 x 41 grid: records of 0 VMT, or none), or only in
// part (some of that travel lies in cells beyond the grid, whose shares no
// record gets). Worked out by netinv's own passes, watched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "netinv/factor_tables.h"
#include "netinv/link_observer.h"
#include "netinv/network.h"
#include "recio/text_channel.h"

namespace inventory {

enum class OffnetKind { not_placed, partly_placed };

struct OffnetWarning {
  OffnetKind kind = OffnetKind::not_placed;
  int county = 0;
  double daily_vmt = 0;   // the county's OFFNET total, vehicle-miles a day
  double placed_vmt = 0;  // what its records carry (PVMT / 100)
};

// "offnetwork_not_placed", "offnetwork_partly_placed".
const char* offnet_kind_token(OffnetKind kind);

// The warnings, by county, of a county with a total other than 0.
std::vector<OffnetWarning> offnet_warnings(const netinv::FactorTables& factors,
                                           const netinv::OffnetTotals& totals);

// The summary's lines: a heading and one line a warning, or one line that
// every total is placed.
std::string offnet_summary_lines(const std::vector<OffnetWarning>& warnings);

// Which links' VMT the off-network figures need: arterial and local links
// (the only ones in NETVMT and CTYVMT) of a county with an off-network
// total. An observer asks it in keeps_vmt() and tells it each fate.
class OffnetVmtNeed {
 public:
  OffnetVmtNeed(const netinv::Network& network, const netinv::FactorTables& factors)
      : network_(network), factors_(factors) {}
  // For the link after the last fate: the one the pass distributes.
  bool needed() const;
  void on_fate(int index) { next_ = index + 1; }

 private:
  const netinv::Network& network_;
  const netinv::FactorTables& factors_;
  int next_ = 0;
};

// The listing nobody reads.
class DiscardedListing final : public recio::TextChannel {
 public:
  recio::Status next_record(std::string_view& record) override;
  void put_record(std::string_view) override {}
  std::string_view name() const override { return "INVENT.PRT (discarded)"; }
};

// netinv's phases in this process on the inputs in `dir` (the control-card
// file `cards`), writing nothing, not even the report of a bad input (netinv
// beside it gives its own): the warnings, or why there are none to tell
// (`failure`). Safe on a thread of its own while no other uses recio.
struct OffnetCheck {
  std::vector<OffnetWarning> warnings;
  std::string failure;  // empty when checked
};
OffnetCheck check_offnet_placement(const std::string& dir, const std::string& cards);

}  // namespace inventory
