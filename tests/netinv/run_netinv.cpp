#include "run_netinv.h"

#include <cstdio>

namespace netinv::testing {

std::string shown(const std::vector<std::string>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) out += (i ? "\r\n" : "") + records[i];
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

float test_hour_percent(int hour) {
  return hour == 3 ? 0.0f : hour == 8 ? 10.0f : hour == 17 ? 12.0f : 2.0f;
}

std::string hour_record(int fclass, int area) {
  char line[200];
  int at = std::snprintf(line, sizeof line, "%d %d ", fclass, area);
  for (int h = 1; h <= 24; ++h)
    at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%6.1f",
                        static_cast<double>(test_hour_percent(h)));
  return std::string(line) + "\n";
}

Region small_region(const std::string& cards) {
  Region r;
  r.cards = cards;
  r.offnet = "    5           3.2\n";
  r.hourpct = hour_record(1, 1) + hour_record(2, 1) + hour_record(3, 1);
  return r;
}

}  // namespace netinv::testing
