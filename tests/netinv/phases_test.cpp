// The phases called in the test process on files opened with recio, as a
// fuzz target calls them: each phase resets the tables it fills, so a
// second run over the same files gives the same VMT file.
#include <gtest/gtest.h>

#include "netinv/factor_tables.h"
#include "netinv/link_pass.h"
#include "netinv/network.h"
#include "netinv/offnet_pass.h"
#include "recio/files.h"
#include "run_netinv.h"

namespace netinv::testing {
namespace {

void run_phases(const Scratch& s, const std::string& vmt_name) {
  auto& vehfact = *recio::open_text(s.path("VEHFACT"), recio::OpenMode::existing);
  auto& offnet = *recio::open_text(s.path("OFFNET"), recio::OpenMode::existing);
  auto& hourpct = *recio::open_text(s.path("MHOURPCT.FAC"), recio::OpenMode::existing);
  auto& zfact = *recio::open_text(s.path("ZFACT"), recio::OpenMode::existing);
  auto& cards = *recio::open_text(s.path("TRNPLN.IN"), recio::OpenMode::existing);
  auto& listing = *recio::open_text(s.path(vmt_name + ".prt"), recio::OpenMode::new_file);
  auto& vmt = *recio::open_records(s.path(vmt_name), recio::OpenMode::new_file);
  load_factor_tables({vehfact, offnet, hourpct, zfact}, listing);
  read_network(cards, listing);
  run_link_pass(listing, vmt);
  write_run_summary(listing);
  run_offnet_pass(vmt);
  for (recio::TextFile* f : {&vehfact, &offnet, &hourpct, &zfact, &cards, &listing})
    recio::close(*f);
  recio::close(vmt);
}

TEST(Phases, RunTwiceInOneProcessGiveTheSameFiles) {
  Scratch s;
  Region region =
      small_region("$NET\n" + node_card(2001, 27700, 75950) + node_card(2002, 27750, 75960) +
                   node_card(2003, 30000, 72000) + node_card(2004, 30500, 72600) + "$LINKS\n" +
                   link_record(2001, 2002, 1, "0100", 3, 2, 40, 16000, 10000) +
                   link_record(2003, 2004, 1, "0480", 6, 1, 1, 6000, 3000) +
                   link_record(2004, 2003, 1, "0480", 1, 3, 1, 60000, 45000));
  region.zfact = "   40       1.2\n";
  region.write_to(s);
  run_phases(s, "first.vmt");
  run_phases(s, "second.vmt");
  const auto first = s.vmt("first.vmt");
  EXPECT_GT(first.size(), 24u * 3);
  EXPECT_EQ(s.read("first.vmt"), s.read("second.vmt"));
  EXPECT_EQ(s.read("first.vmt.prt"), s.read("second.vmt.prt"));
  EXPECT_EQ(link_pass_counts.stored, 3);
  EXPECT_EQ(factors.zonfac[40], 1.2f);
  EXPECT_EQ(factors.zonfac[41], 1.0f);
}

}  // namespace
}  // namespace netinv::testing
