/*
 * Finds the counties whose off-network travel netinv places nowhere or only in part, by running
 * netinv's own phases with an observer attached. check_offnet_placement loads the factor tables,
 * reads the network, then runs the link pass and the off-network pass on one shared state.
 * OffnetWatch collects the off-network totals on the way and, through OffnetVmtNeed, tells the
 * passes which links' VMT to keep. offnet_warnings then compares those totals with the OFFNET
 * figures, and offnet_summary_lines turns the warnings into text.
 */
#include "inventory/offnet_placement.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "inventory/links_source.h"
#include "inventory/program_ends.h"
#include "netinv/builtin_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/link_pass.h"
#include "netinv/offnet_pass.h"
#include "recio/console.h"
#include "recio/files.h"
#include "region/region_file.h"

namespace inventory {

const char* offnet_kind_token(OffnetKind kind) {
  return kind == OffnetKind::not_placed ? "offnetwork_not_placed" : "offnetwork_partly_placed";
}

std::vector<OffnetWarning> offnet_warnings(const netinv::FactorTables& factors,
                                           const netinv::OffnetTotals& totals) {
  std::vector<OffnetWarning> found;
  for (int c = 1; c <= netinv::kOffNetCounties; ++c) {
    if (factors.offtot[c] == 0.0f) continue;
    OffnetWarning w;
    w.county = c;
    w.daily_vmt = factors.offtot[c];
    // The placed figure is in hundredths: 90000 becomes 900.00 vehicle-miles.
    w.placed_vmt = static_cast<double>(totals.placed_pvmt[c]) / 100.0;
    // The order matters: a county with nothing placed is reported as such whatever its unwritten
    // flag says. One that is placed with nothing unwritten leaves by the continue, before w is
    // stored.
    if (!totals.placed[c])
      w.kind = OffnetKind::not_placed;
    else if (totals.unwritten[c])
      w.kind = OffnetKind::partly_placed;
    else
      continue;
    found.push_back(w);
  }
  return found;
}

std::string offnet_summary_lines(const std::vector<OffnetWarning>& warnings) {
  if (warnings.empty()) return "off-network VMT: every county's OFFNET total placed\n";
  // In the columns of the VMT by functional class before it.
  std::string text = "off-network VMT not all placed     vehicle-miles         placed\n";
  for (const OffnetWarning& w : warnings) {
    char line[120];
    // The text before the first figure takes 25 characters, 2 + 6 + 1 + 2 + 1 + 13, as it does in
    // summary_text's class lines (2 + 22 + 1), so the figures line up.
    std::snprintf(line, sizeof line, "  county %2d %-13s%20.2f %14.2f\n", w.county,
                  w.kind == OffnetKind::not_placed ? "not placed" : "partly placed", w.daily_vmt,
                  w.placed_vmt);
    text += line;
  }
  return text;
}

bool OffnetVmtNeed::needed() const {
  // Past the last link there is no record to judge by, so the answer is to keep the VMT. This test
  // must come first, as it also guards the index below.
  if (next_ >= network_.link_count) return true;
  const netinv::Link& l = network_.links[next_];
  // The link passed the screening, so its zone is 1 to 72; facilities 1
  // and 2 are freeways (class 1), whose VMT no off-network share counts.
  return l.facility > 2 && factors_.offtot[factors_.region.zoncty[l.zone]] != 0.0f;
}

recio::Status DiscardedListing::next_record(std::string_view& record) {
  record = {};
  return recio::Status::end_of_file;
}

namespace {

// Keeps what the off-network figures need and has each link's records
// added up by hour (in place of a call per record) for nobody.
class OffnetWatch final : public netinv::LinkObserver {
 public:
  // need_ keeps references to both arguments, so the network and the tables must outlive the
  // watch.
  OffnetWatch(const netinv::Network& network, const netinv::FactorTables& factors)
      : need_(network, factors) {}
  netinv::HourTotals* hour_totals() override { return &hours_; }
  bool keeps_vmt() override { return need_.needed(); }
  void on_link_fate(const netinv::LinkFate& fate) override { need_.on_fate(fate.index); }
  netinv::OffnetTotals* offnet_totals() override { return &totals; }

  netinv::OffnetTotals totals;

 private:
  OffnetVmtNeed need_;
  netinv::HourTotals hours_;
};

std::string in(const std::string& dir, std::string_view name) {
  return dir + "/" + std::string(name);
}

}  // namespace

OffnetCheck check_offnet_placement(const std::string& dir, const std::string& cards) {
  OffnetCheck check;
  int status = 0;
  try {
    // It runs beside netinv on the same inputs: netinv's own report of a
    // bad one is the one shown.
    const recio::SilentThread silent;
    // An end of the program inside netinv's code comes back here as a status, and an exception
    // goes to the handler below. The -1 is this function's own mark for missing memory.
    status = with_program_ends_returned([&] {
      const NetinvState run = fresh_netinv_state();
      if (!run) return -1;
      DiscardedListing listing;
      const recio::TextHandle vehfact =
          recio::open_text(in(dir, "VEHFACT"), recio::OpenMode::existing);
      const recio::TextHandle offnet =
          recio::open_text(in(dir, "OFFNET"), recio::OpenMode::existing);
      const recio::TextHandle hourpct =
          recio::open_text(in(dir, "MHOURPCT.FAC"), recio::OpenMode::existing);
      const recio::TextHandle zfact = recio::open_text(in(dir, "ZFACT"), recio::OpenMode::existing);
      netinv::load_factor_tables({*vehfact, *offnet, *hourpct, *zfact}, listing, run->factors);
      bool has_region = false;  // DIR's REGION, as netinv took it (the run refuses a bad one)
      // A region with problems leaves the one in run->factors as it is. This has to be settled
      // before the link pass, during which needed() looks up a zone's county in that region.
      if (const region::Parsed r = region::region_in_dir(dir, has_region); r.problems.empty())
        run->factors.region = r.region;
      const recio::TextHandle card_file =
          recio::open_text(in(dir, cards), recio::OpenMode::existing);
      auto watch = std::make_unique<OffnetWatch>(run->network, run->factors);
      netinv::read_network(*card_file, listing, run->network, watch.get());
      const recio::RecordHandle vmt = recio::open_records("/dev/null", recio::OpenMode::existing);
      netinv::run_link_pass(run->network, run->factors, run->cells, listing, *vmt, watch.get());
      // Must follow the link pass, since it works from the travel gathered in run->cells.
      netinv::run_offnet_pass(run->cells, run->factors, *vmt, watch.get());
      // Comes last, so a run that ends early leaves the warnings empty and only failure set.
      check.warnings = offnet_warnings(run->factors, watch->totals);
      return 0;
    });
  } catch (const std::exception& e) {
    check.failure = e.what();
    return check;
  }
  if (status < 0)
    check.failure = "not enough memory for netinv's tables";
  else if (status != 0)
    check.failure = "netinv's code ended with status " + std::to_string(status);
  return check;
}

}  // namespace inventory
