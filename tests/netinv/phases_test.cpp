// The phases called in the test process on files opened with recio, each
// run on a fresh run state, as a fuzz target or another program calls them;
// and what a link observer is told of the network input and the link pass.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "netinv/builtin_tables.h"
#include "netinv/factor_tables.h"
#include "netinv/link_observer.h"
#include "netinv/link_pass.h"
#include "netinv/network.h"
#include "netinv/offnet_pass.h"
#include "netinv/run_state.h"
#include "recio/files.h"
#include "run_netinv.h"

namespace netinv::testing {
namespace {

// Runs every phase on a fresh state; the VMT file is closed after the link
// pass when `link_records_only`.
void run_phases(const Scratch& s, const std::string& vmt_name, LinkObserver* observer = nullptr,
                bool link_records_only = false) {
  // A new state for each call keeps the tables, cells and counts of one run out of the next.
  auto run = std::make_unique<RunState>();
  auto& vehfact = *recio::open_text(s.path("VEHFACT"), recio::OpenMode::existing);
  auto& offnet = *recio::open_text(s.path("OFFNET"), recio::OpenMode::existing);
  auto& hourpct = *recio::open_text(s.path("MHOURPCT.FAC"), recio::OpenMode::existing);
  auto& zfact = *recio::open_text(s.path("ZFACT"), recio::OpenMode::existing);
  auto& cards = *recio::open_text(s.path("TRNPLN.IN"), recio::OpenMode::existing);
  // The listing takes its name from the VMT file, so a run in the same directory as the real
  // program leaves INVENT.PRT alone.
  auto& listing = *recio::open_text(s.path(vmt_name + ".prt"), recio::OpenMode::new_file);
  auto& vmt = *recio::open_records(s.path(vmt_name), recio::OpenMode::new_file);
  // The order matters: the link pass needs the factors and the network, and it is handed the cells
  // that the off-network pass works from afterwards. Both passes write to the same VMT file, so
  // link records come before off-network ones.
  load_factor_tables({vehfact, offnet, hourpct, zfact}, listing, run->factors);
  read_network(cards, listing, run->network, observer);
  run->counts = run_link_pass(run->network, run->factors, run->cells, listing, vmt, observer);
  write_run_summary(run->counts, listing);
  // Leaving this pass out makes the file hold just the records an observer is told of, so the two
  // can be compared one for one.
  if (!link_records_only) run_offnet_pass(run->cells, run->factors, vmt);
  // The callers read the outputs back as soon as this function returns, so the listing and the VMT
  // file must be closed by then.
  for (recio::TextFile* f : {&vehfact, &offnet, &hourpct, &zfact, &cards, &listing})
    recio::close(*f);
  recio::close(vmt);
}

const std::string kNodes = node_card(1001, 27600, 75940) + node_card(2001, 27700, 75950) +
                           node_card(2002, 27750, 75960) + node_card(2003, 30000, 72000) +
                           node_card(2004, 30500, 72600);

// Runs the binary and the phases on the same input in one directory and compares the outputs byte
// for byte. The three links differ in facility type, length and zone, and two of them run the same
// stretch in opposite directions.
TEST(Phases, FreshStateWritesWhatTheProgramWrites) {
  Scratch s;
  Region region = small_region("$NET\n" + kNodes + "$LINKS\n" +
                               link_record(2001, 2002, 1, "0100", 3, 2, 40, 16000, 10000) +
                               link_record(2003, 2004, 1, "0480", 6, 1, 1, 6000, 3000) +
                               link_record(2004, 2003, 1, "0480", 1, 3, 1, 60000, 45000));
  region.zfact = "   40       1.2\n";
  region.write_to(s);
  ASSERT_EQ(s.run(kReplies).status, 0);
  run_phases(s, "phases.vmt");
  // Three links give at least 24 records apiece, 72 in all. Having more than that shows that the
  // comparison also covers records beyond one per link and hour.
  EXPECT_GT(s.vmt("out.vmt").size(), 24u * 3);
  EXPECT_EQ(s.read("phases.vmt"), s.read("out.vmt"));
  EXPECT_EQ(s.read("phases.vmt.prt"), s.read("INVENT.PRT"));
}

// Everything the observer is told, in order.
struct Watch : LinkObserver {
  // Plain values copied during the call, so the checks made after the run do not depend on how
  // long the object behind as_read lives.
  struct Read {
    int line;
    LinkStorage storage;
    int index;
    int facility_read;
  };
  // What was told at the end of one link, next to what the watch itself counted for that link, so
  // that the two can be checked against each other.
  struct Fate {
    int index;
    LinkStatus status;
    LinkReason reason;
    int records, seen;  // told in the fate; seen through on_record
    long long pvmt;     // of the records seen
    int county, fclass, nseg;
    bool has_ends;
  };
  std::vector<Read> reads;
  std::vector<Fate> fates;
  std::vector<vmtrecord::VmtRecord> records;
  // Running totals since the last fate. They are right only if a link's records are told before
  // its fate, and the test checks that through records and seen.
  int seen = 0;
  long long pvmt = 0;

  void on_link_record(const LinkRead& r) override {
    reads.push_back({r.line, r.storage, r.index, r.as_read->facility});
  }
  void on_record(int, const vmtrecord::VmtRecord& r) override {
    records.push_back(r);
    ++seen;
    pvmt += r.pvmt;
  }
  void on_link_fate(const LinkFate& f) override {
    fates.push_back({f.index, f.status, f.reason, f.records, seen, pvmt, f.county, f.fclass,
                     f.segments->nseg, f.has_ends});
    // Starts the next link from zero; otherwise its totals would include the records of this one.
    seen = 0;
    pvmt = 0;
  }
};

// Eight link records go in and seven fates come out, because the record dropped on reading is
// never stored and so has no fate. The expectations for reads go by position in the file, those
// for fates by stored index.
TEST(LinkObserver, ToldEveryLinkRecordItsFateAndEveryRecordItWrote) {
  Scratch s;
  Region region = small_region(
      "$NET\n" + kNodes + "$LINKS\n" +                              // lines 1 to 7
      link_record(2001, 2002, 1, "0100", 3, 2, 40, 16000, 10000) +  // 8: accepted
      link_record(2001, 2002, 1, "0100", 7, 2, 40, 16000, 10000) +  // 9: dropped
      link_record(2001, 2002, 1, "0100", 3, 0, 40, 16000, 10000) +  // 10: no lanes
      link_record(1001, 2002, 1, "0100", 5, 2, 40, 16000, 10000) +  // 11: centroid connector
      link_record(2001, 2002, 1, "0100", 8, 2, 40, 16000, 10000) +  // 12: 8 read as 5: accepted
      link_record(2001, 2009, 1, "0100", 3, 2, 40, 16000, 10000) +  // 13: no node card
      link_record(2001, 2002, 1, "0100", 3, 2, 80, 16000, 10000) +  // 14: zone out of range
      link_record(2003, 2004, 1, "0480", 1, 3, 1, 60000, 45000));   // 15: accepted
  region.write_to(s);
  Watch watch;
  run_phases(s, "links.vmt", &watch, true);

  const std::vector<int> lines = {8, 9, 10, 11, 12, 13, 14, 15};
  ASSERT_EQ(watch.reads.size(), lines.size());
  int stored = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(watch.reads[i].line, lines[i]) << i;
    const bool dropped = i == 1;
    EXPECT_EQ(watch.reads[i].storage, dropped ? LinkStorage::dropped : LinkStorage::stored) << i;
    EXPECT_EQ(watch.reads[i].index, dropped ? -1 : stored++) << i;
  }
  EXPECT_EQ(watch.reads[4].facility_read, 8);

  using enum LinkReason;
  const std::vector<LinkReason> reasons = {
      none, no_lanes, centroid_connector, none, node_without_card, zone_range, none};
  ASSERT_EQ(watch.fates.size(), reasons.size());
  int records = 0;
  for (std::size_t n = 0; n < reasons.size(); ++n) {
    const Watch::Fate& f = watch.fates[n];
    EXPECT_EQ(f.index, static_cast<int>(n));
    EXPECT_EQ(f.reason, reasons[n]) << n;
    EXPECT_EQ(f.status, reasons[n] == none ? LinkStatus::accepted : LinkStatus::bypassed) << n;
    // The number in the fate must match the records told since the previous fate. The next two
    // checks tie having records and having segments to being accepted.
    EXPECT_EQ(f.records, f.seen) << n;
    EXPECT_EQ(f.records > 0, reasons[n] == none) << n;
    EXPECT_EQ(f.nseg > 0, reasons[n] == none) << n;
    records += f.records;
  }
  EXPECT_FALSE(watch.fates[4].has_ends);
  EXPECT_TRUE(watch.fates[6].has_ends);
  // Facility type 3 falls in class 2 and type 1 in class 1; the counties below are looked up by
  // the link's zone, 40 and 1.
  EXPECT_EQ(watch.fates[0].fclass, 2);
  EXPECT_EQ(watch.fates[6].fclass, 1);
  EXPECT_EQ(watch.fates[0].county, region::builtin().zoncty[40]);
  EXPECT_EQ(watch.fates[6].county, region::builtin().zoncty[1]);

  // The records told are the VMT file's, one for one, in order.
  const auto written = s.vmt("links.vmt");
  ASSERT_EQ(static_cast<int>(written.size()), records);
  ASSERT_EQ(watch.records.size(), written.size());
  long long file_pvmt = 0, told_pvmt = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(watch.records[i].pgrid, written[i].pgrid);
    EXPECT_EQ(watch.records[i].pvmt, written[i].pvmt);
    file_pvmt += written[i].pvmt;
  }
  // Fates carry only VMT told before them, so equal sums also show that no record came after the
  // last fate.
  for (const Watch::Fate& f : watch.fates) told_pvmt += f.pvmt;
  EXPECT_EQ(told_pvmt, file_pvmt);
}

}  // namespace
}  // namespace netinv::testing
