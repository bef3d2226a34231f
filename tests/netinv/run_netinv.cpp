/*
 * Builds the texts the tests feed to the program or expect from it: fixed-column cards, the input
 * files of a small region and the console output. A test usually composes cards, passes them to
 * small_region, adjusts the result and then writes it to a scratch directory.
 */
#include "run_netinv.h"

#include <cstdio>

namespace netinv::testing {

std::string shown(const std::vector<std::string>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) out += (i ? "\r\n" : "") + records[i];
  // With no records the result is the stop message alone, without a blank line before it.
  return out + (records.empty() ? "" : "\r\n") + "Stop - Program terminated.\r\n\r\n";
}

std::string node_card(int node, int x, int y) {
  char line[64];
  std::snprintf(line, sizeof line, "N%5d %10d %10d\n", node, x, y);
  return line;
}

std::string link_record(int anode, int bnode, int area, const char* distance, int facility,
                        int lanes, int zone, int capacity, int volume) {
  char line[80];
  // The layout is by column, so a distance longer than four characters would push every later
  // field out of place. The speed field is the same for every link.
  std::snprintf(line, sizeof line, "%5d%5d%1d%4s 3000      %2d%2d%2d%6d%6d\n", anode, bnode, area,
                distance, facility, lanes, zone, capacity, volume);
  return line;
}

}  // namespace netinv::testing

namespace netinv::testing {

void Region::write_to(const Scratch& s) const {
  s.write("TRNPLN.IN", cards);
  s.write("VEHFACT", vehfact);
  s.write("OFFNET", offnet);
  s.write("MHOURPCT.FAC", hourpct);
  s.write("ZFACT", zfact);
}

Region small_region(const std::string& cards) {
  Region r;
  r.cards = cards;
  r.offnet = "    5           3.2\n";
  r.hourpct = hour_record(1, 1) + hour_record(2, 1) + hour_record(3, 1);
  return r;
}

}  // namespace netinv::testing
