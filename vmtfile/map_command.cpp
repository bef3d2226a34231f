// vmtfile map: the grid's daily (or one hour's) VMT or average speed as an
// SVG picture.
#include "commands.h"
#include "file_io.h"
#include "record_pass.h"
#include "svg_map.h"

namespace vmtfile {

namespace {

struct CellSums {
  double vmt[kEast + 1][kNorth + 1];
  double hours[kEast + 1][kNorth + 1];
  std::uint64_t records = 0;       // records that enter the map
  std::uint64_t outside_grid = 0;  // records of the hour outside the 33 x 41 grid
};

CellSums cells;
MapGrid grid;

class CellSumming final : public RecordVisitor {
 public:
  explicit CellSumming(int hour) : hour_(hour) {}

  void record(std::uint64_t, const vmtrecord::VmtRecord&, const vmtrecord::VmtFields& f) override {
    if (hour_ != 0 && f.hour != hour_) return;
    if (f.east < 1 || f.east > kEast || f.north < 1 || f.north > kNorth) {
      ++cells.outside_grid;
      return;
    }
    ++cells.records;
    cells.vmt[f.east][f.north] += f.vmt;
    if (f.speed > 0.0f) cells.hours[f.east][f.north] += f.vmt / f.speed;
  }

 private:
  int hour_;
};

// A cell has travel when its VMT is above 0; its speed needs vehicle-hours.
int fill_grid(Measure what) {
  int drawn = 0;
  for (int e = 1; e <= kEast; ++e)
    for (int n = 1; n <= kNorth; ++n) {
      const double vmt = cells.vmt[e][n];
      const double hours = cells.hours[e][n];
      if (!(vmt > 0.0) || (what == Measure::speed && !(hours > 0.0))) continue;
      grid.drawn[e][n] = true;
      grid.value[e][n] = what == Measure::vmt ? vmt : vmt / hours;
      ++drawn;
    }
  return drawn;
}

MapText describe_map(const Options& options, int drawn) {
  MapText text;
  const std::string when =
      options.hour == 0 ? std::string("daily") : "hour " + std::to_string(options.hour);
  if (options.what == Measure::vmt) {
    text.title = "VMT by grid cell, " + when + ": " + options.input;
    text.unit = "vehicle-miles";
  } else {
    text.title = "Average speed by grid cell, " + when + ": " + options.input;
    text.unit = "mph";
    text.from_zero = false;
  }
  text.subtitle = std::to_string(drawn) + " cells with travel from " +
                  std::to_string(cells.records) + " records";
  if (options.what == Measure::speed) text.subtitle += "; speed = VMT / vehicle-hours";
  if (cells.outside_grid > 0)
    text.subtitle +=
        "; " + std::to_string(cells.outside_grid) + " records outside the 33 x 41 grid not shown";
  return text;
}

}  // namespace

int run_map(const Options& options) {
  CellSumming summing(options.hour);
  if (read_vmt_file(options.input, summing) != 0) return 1;
  const int drawn = fill_grid(options.what);
  Output out;
  if (!open_output(out, options.input, options.output)) return 1;
  write_svg_map(out, grid, describe_map(options, drawn));
  return finish_output(out, options.output) ? 0 : 1;
}

}  // namespace vmtfile
