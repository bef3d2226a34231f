#include "emisinv/vmt_pass.h"

#include <cstdint>
#include <cstring>

#include "emisinv/emission_factors.h"
#include "emisinv/run_flags.h"
#include "emisinv/seasonal.h"

namespace emisinv {
namespace {

Sums g_sums;

inline constexpr float kLowSpeed = 3.0f;
inline constexpr float kHighSpeed = 55.0f;

// Each line: its text, then E, N, county, state, class, VMT and speed.
const recio::RecordLayout kBadCounty("'  BAD COUNTY DESIGNATION IN VMT DATA',5I5,2F10.2");
const recio::RecordLayout kBadEast("'  BAD X GRID DESIGNATION IN VMT DATA',5I5,2F10.2");
const recio::RecordLayout kBadNorth("'  BAD Y GRID DESIGNATION IN VMT DATA',5I5,2F10.2");
const recio::RecordLayout kBadState("'  BAD STATE DESIGNATION IN VMT DATA',5I5,2F10.2");
const recio::RecordLayout kBadClass("'  BAD FUNCTIONAL CLASS IN VMT DATA',5I5,2F10.2");
const recio::RecordLayout kBadSpeed("'  BAD OPERATING SPEED IN VMT DATA',5I5,2F10.2");

const recio::RecordLayout kTvmtLine("'  TVMT=',F10.0");
const recio::RecordLayout kDataStop("' EXECUTION TERMINATED BECAUSE OF VMT DATA ERRORS'");

bool in_range(int v, int low, int high) { return v >= low && v <= high; }

// Adds to a class slot and the total slot, in the precision of the row.
template <class Sum>
void add_slot(Sum (&row)[kTotalSlot + 1], int fclass, float v) {
  row[fclass] += v;
  row[kTotalSlot] += v;
}

}  // namespace

int speed_row(float speed) {
  const int row = static_cast<int>(speed + 0.5f);
  return row > kTopSpeed ? kTopSpeed : row;
}

namespace {

// A record that fails a test: taken apart and tested field by field, each
// fault listed. Kept out of line so that the pass over good records stays small.
[[gnu::noinline]] void add_checked_record(const recio::VmtRecord& record, recio::TextChannel& out) {
  const recio::VmtFields f = recio::decode(record);
  float vmt = f.vmt;
  if (f.state != kCountedState) vmt = 0.0f;
  if (f.county == kExcludedCounty) vmt = 0.0f;

  const bool county_ok = in_range(f.county, 1, kCounties);
  const bool class_ok = in_range(f.fclass, 1, kClasses);
  const bool tests[] = {
      county_ok,
      in_range(f.east, 1, kGridEast),
      in_range(f.north, 1, kGridNorth),
      in_range(f.state, 1, kStates),
      class_ok,
      !(f.speed > kHighSpeed || (f.speed < kLowSpeed && vmt != 0.0f)),
  };
  const recio::RecordLayout* const lines[] = {&kBadCounty, &kBadEast,  &kBadNorth,
                                              &kBadState,  &kBadClass, &kBadSpeed};
  bool good = true;
  for (std::size_t i = 0; i < std::size(tests); ++i) {
    if (tests[i]) continue;
    good = false;
    set_data_error();
    recio::write(out, *lines[i], std::int32_t{f.east}, std::int32_t{f.north},
                 std::int32_t{f.county}, std::int32_t{f.state}, std::int32_t{f.fclass}, vmt,
                 f.speed);
  }

  // A record without a county or class has no seasonal factor and adds
  // nothing, not even to TVMT.
  if (!county_ok || !class_ok) return;
  const float v = seasonal_factor(f.county, f.fclass) * vmt;
  g_sums.tvmt = g_sums.tvmt + v;
  if (!good) return;

  const int area = kCountyArea[f.county];
  const int row = speed_row(f.speed);
  float kg[kPollutants + 1] = {0.0f, 0.0f, 0.0f, 0.0f};
  // A speed row below 1 only passes with no VMT: no factor, no emissions.
  if (row >= 1)
    for (int p = 1; p <= kPollutants; ++p)
      kg[p] = emission_factor(row, p, area, f.fclass) * v / 1000.0f;
  // No VMT is no vehicle-hours, whatever the speed (0/0 included).
  const float hours = v == 0.0f ? 0.0f : v / f.speed;

  const int c = f.fclass;
  add_slot(g_sums.grid_vmt[f.east][f.north], c, v);
  add_slot(g_sums.grid_hours[f.east][f.north], c, hours);
  for (int p = 1; p <= kPollutants; ++p) g_sums.grid_kg[f.east][f.north][p] += kg[p];

  for (int k : {f.county, kCountyTotal}) {
    add_slot(g_sums.county_vmt[k], c, v);
    add_slot(g_sums.county_hours[k], c, hours);
    for (int p = 1; p <= kPollutants; ++p) g_sums.county_kg[k][p] += kg[p];
  }
  for (int s : {f.state, kStateTotal}) {
    add_slot(g_sums.state_vmt[s], c, v);
    add_slot(g_sums.state_hours[s], c, hours);
    for (int p = 1; p <= kPollutants; ++p) g_sums.state_kg[s][p] += kg[p];
  }
}

// The class code of the last record taken apart: every record of a link
// carries the same one, so it is decoded and tested once per link.
struct LastCodes {
  std::int16_t pcodes = 0;
  bool known = false;
  bool good = false;     // county, state and class in range
  bool counted = false;  // counted state, not the excluded county
  int county = 0, state = 0, fclass = 0;
};
LastCodes g_last;

// The pass over one record; inlined into the pass loop.
inline void add_one(const recio::VmtRecord& record, recio::TextChannel& out) {
  if (!g_last.known || record.pcodes != g_last.pcodes) {
    const recio::VmtFields f = recio::decode(record);
    g_last = {record.pcodes,
              true,
              in_range(f.county, 1, kCounties) && in_range(f.state, 1, kStates) &&
                  in_range(f.fclass, 1, kClasses),
              f.state == kCountedState && f.county != kExcludedCounty,
              f.county,
              f.state,
              f.fclass};
  }
  const int east = record.pgrid / 100;
  const int north = record.pgrid - 100 * east;
  const float speed = static_cast<float>(record.psped) / 100.0f;
  const float vmt = g_last.counted ? static_cast<float>(record.pvmt) / 100.0f : 0.0f;
  if (!g_last.good || !in_range(east, 1, kGridEast) || !in_range(north, 1, kGridNorth) ||
      speed > kHighSpeed || (speed < kLowSpeed && vmt != 0.0f))
    return add_checked_record(record, out);

  const int c = g_last.fclass;
  const float v = seasonal_factor(g_last.county, c) * vmt;
  g_sums.tvmt = g_sums.tvmt + v;
  // Adding zero leaves every sum as it is (no sum can be -0.0).
  if (v == 0.0f) return;

  const int area = kCountyArea[g_last.county];
  const int row = speed_row(speed);
  float kg[kPollutants + 1] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (row >= 1)
    for (int p = 1; p <= kPollutants; ++p) kg[p] = emission_factor(row, p, area, c) * v / 1000.0f;
  const float hours = v / speed;

  add_slot(g_sums.grid_vmt[east][north], c, v);
  add_slot(g_sums.grid_hours[east][north], c, hours);
  for (int p = 1; p <= kPollutants; ++p) g_sums.grid_kg[east][north][p] += kg[p];
  for (int k : {g_last.county, kCountyTotal}) {
    add_slot(g_sums.county_vmt[k], c, v);
    add_slot(g_sums.county_hours[k], c, hours);
    for (int p = 1; p <= kPollutants; ++p) g_sums.county_kg[k][p] += kg[p];
  }
  for (int s : {g_last.state, kStateTotal}) {
    add_slot(g_sums.state_vmt[s], c, v);
    add_slot(g_sums.state_hours[s], c, hours);
    for (int p = 1; p <= kPollutants; ++p) g_sums.state_kg[s][p] += kg[p];
  }
}

}  // namespace

void add_record(const recio::VmtRecord& record, recio::TextChannel& out) { add_one(record, out); }

void run_vmt_pass(recio::RecordFile& vmt, recio::TextChannel& out) {
  recio::VmtRecord record;
  while (recio::read(vmt, record) == recio::Status::ok) add_one(record, out);
}

const Sums& sums() { return g_sums; }

void reset_sums() {
  std::memset(&g_sums, 0, sizeof g_sums);
  g_last = LastCodes{};
}

void show_tvmt() { recio::write(recio::console(), kTvmtLine, g_sums.tvmt); }

void stop_on_data_errors(recio::TextChannel& out) {
  if (!data_error()) return;
  recio::write(out, kDataStop);
  recio::stop_with_code(33);
}

}  // namespace emisinv
