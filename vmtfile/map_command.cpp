// vmtfile map: the grid's daily (or one hour's) VMT or average speed as an
// SVG picture; with --diff, the change from file A to file B on a scale
// centred on 0.
#include <cstdio>
#include <cstring>

#include "chosen_region.h"
#include "commands.h"
#include "figures.h"
#include "svg_map.h"
#include "travel_sums.h"
#include "vmt_reader.h"

namespace vmtfile {

namespace {

constinit TravelTables sums[2];
std::uint64_t records[2];  // of each file
constinit MapGrid grid;
constinit TravelTables both;  // the two files' cell_county added up

void set_label(int e, int n, const std::string& text) {
  std::snprintf(grid.label[e][n], sizeof grid.label[e][n], "%s", text.c_str());
}

// The main county of each cell, from the records of both files.
void fill_counties(int files) {
  for (int e = 1; e <= kEast; ++e)
    for (int n = 1; n <= kNorth; ++n) {
      for (int c = 1; c <= kCounties; ++c) {
        both.cell_county[c][cell_slot(e, n)] = 0;
        for (int i = 0; i < files; ++i)
          both.cell_county[c][cell_slot(e, n)] += sums[i].cell_county[c][cell_slot(e, n)];
      }
      grid.county[e][n] = main_county(both, e, n);
    }
}

// A cell has travel when its VMT is above 0; its speed needs vehicle-hours.
int fill_grid(Measure what) {
  int drawn = 0;
  for (int e = 1; e <= kEast; ++e)
    for (int n = 1; n <= kNorth; ++n) {
      const TravelSum& s = sums[0].cell(e, n);
      grid.occupied[e][n] = s.records > 0;
      if (s.vmt <= 0 || (what == Measure::speed && !s.has_speed())) continue;
      grid.drawn[e][n] = true;
      if (what == Measure::vmt) {
        grid.value[e][n] = static_cast<double>(s.vmt) / 100.0;
        set_label(e, n, hundredths_text(s.vmt) + " vehicle-miles");
      } else {
        grid.value[e][n] = s.speed();
        set_label(e, n, speed_text(s.speed()) + " mph");
      }
      ++drawn;
    }
  return drawn;
}

// The change from A to B in each cell with records in either (VMT), or in
// each cell with a speed in both (speed).
int fill_change(Measure what) {
  int drawn = 0;
  for (int e = 1; e <= kEast; ++e)
    for (int n = 1; n <= kNorth; ++n) {
      const TravelSum& a = sums[0].cell(e, n);
      const TravelSum& b = sums[1].cell(e, n);
      grid.occupied[e][n] = a.records > 0 || b.records > 0;
      if (what == Measure::vmt) {
        if (!grid.occupied[e][n]) continue;
        const std::int64_t change = b.vmt - a.vmt;
        grid.value[e][n] = static_cast<double>(change) / 100.0;
        set_label(e, n, (change > 0 ? "+" : "") + hundredths_text(change) + " vehicle-miles");
      } else {
        if (!a.has_speed() || !b.has_speed()) continue;
        const double change = b.speed() - a.speed();
        grid.value[e][n] = change;
        set_label(e, n, (change > 0 ? "+" : "") + speed_text(change) + " mph");
      }
      grid.drawn[e][n] = true;
      ++drawn;
    }
  return drawn;
}

MapText describe_map(const Options& options, int drawn) {
  MapText text;
  const std::string when =
      options.hour == 0 ? std::string("daily") : "hour " + std::to_string(options.hour);
  const bool vmt = options.what == Measure::vmt;
  if (options.diff) {
    text.title = std::string(vmt ? "Change in VMT" : "Change in average speed") +
                 " by grid cell, " + when + ": " + options.input + " to " + options.second;
    text.unit = vmt ? "vehicle-miles, B - A" : "mph, B - A";
    text.subtitle = std::to_string(drawn) + " cells; A " + std::to_string(records[0]) +
                    " records, B " + std::to_string(records[1]);
  } else {
    text.title = std::string(vmt ? "VMT" : "Average speed") + " by grid cell, " + when + ": " +
                 options.input;
    text.unit = vmt ? "vehicle-miles" : "mph";
    std::uint64_t records = 0;
    for (int e = 1; e <= kEast; ++e)
      for (int n = 1; n <= kNorth; ++n) records += sums[0].cell(e, n).records;
    text.subtitle =
        std::to_string(drawn) + " cells with travel from " + std::to_string(records) + " records";
  }
  if (!vmt) text.subtitle += "; speed = VMT / vehicle-hours";
  std::uint64_t outside = 0;
  for (const TravelTables& t : sums) outside += t.outside_grid().records;
  if (outside > 0)
    text.subtitle += "; " + std::to_string(outside) + " records outside the 33 x 41 grid not shown";
  return text;
}

}  // namespace

int run_map(const Options& options) {
  // Every run draws from nothing, also a second one in the same process.
  for (TravelTables& s : sums) s = TravelTables{};
  records[0] = records[1] = 0;
  grid = MapGrid{};
  // Nothing drawn depends on the region; a bad one fails the map as it
  // would fail emisinv, and B's being another is told.
  ChosenRegion chosen;
  if (!choose_region(options, chosen)) return 1;
  const int files = options.diff ? 2 : 1;
  VmtReader in[2];
  for (int i = 0; i < files; ++i) {
    if (!in[i].open(i == 0 ? options.input : options.second)) return 1;
    sums[i].cell_hour = options.hour;
    TravelTables& t = sums[i];
    std::uint64_t& n = records[i];
    CodeCache codes;
    if (!in[i].each_run(
            [&t, &n, &codes, &options](const unsigned char* at, std::size_t count) {
              if (options.what == Measure::vmt)
                t.add_run<false, true, false>(at, count, codes);
              else
                t.add_run<false, true>(at, count, codes);
              n += count;
            },
            [&t, &n, &codes](const VmtRecord& r) {
              t.add_to_cells(r, codes.of(r.pcodes));
              ++n;
            }))
      return 1;
    sums[i].finish();
  }
  fill_counties(files);
  const int drawn = options.diff ? fill_change(options.what) : fill_grid(options.what);
  MapStyle style;
  style.scale = options.scale;
  style.extent = options.extent;
  style.diverging = options.diff;
  style.from_zero = options.what == Measure::vmt;
  OutputFile out;
  if (!open_output(out, options.output, in[0], options.diff ? &in[1] : nullptr)) return 1;
  write_svg_map(out, grid, describe_map(options, drawn), style);
  return finish_output(out) ? 0 : 1;
}

}  // namespace vmtfile
