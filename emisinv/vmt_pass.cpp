#include "emisinv/vmt_pass.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace emisinv {
namespace {

using vmtrecord::VmtRecord;

// Each line: its text, then E, N, county, state, class, VMT and speed; in
// the order of the fault bits.
const recio::RecordLayout kFaultLines[vmtrecord::kEmissionTests] = {
    recio::RecordLayout("'  BAD COUNTY DESIGNATION IN VMT DATA',5I5,2F10.2"),
    recio::RecordLayout("'  BAD X GRID DESIGNATION IN VMT DATA',5I5,2F10.2"),
    recio::RecordLayout("'  BAD Y GRID DESIGNATION IN VMT DATA',5I5,2F10.2"),
    recio::RecordLayout("'  BAD STATE DESIGNATION IN VMT DATA',5I5,2F10.2"),
    recio::RecordLayout("'  BAD FUNCTIONAL CLASS IN VMT DATA',5I5,2F10.2"),
    recio::RecordLayout("'  BAD OPERATING SPEED IN VMT DATA',5I5,2F10.2"),
};

const recio::RecordLayout kTvmtLine("'  TVMT=',F10.0");
const recio::RecordLayout kDataStop("' EXECUTION TERMINATED BECAUSE OF VMT DATA ERRORS'");

struct Tables {
  const SeasonalFactors& seasonal;
  const EmissionFactors& factors;
  Sums& sums;
  RunFlags& flags;
  recio::TextChannel& out;
  RecordObserver* observer;
};

// Adds to a class slot and the total slot, in the precision of the row.
template <class Sum>
void add_slot(Sum (&row)[kTotalSlot + 1], int fclass, float v) {
  row[fclass] += v;
  row[kTotalSlot] += v;
}

// A record with faults: one line for each, in their order. Kept out of
// line so that the pass over good records stays small.
[[gnu::noinline]] void add_faulty_record(const VmtRecord& record, unsigned faults,
                                         const Tables& t) {
  const vmtrecord::VmtFields f = vmtrecord::decode(record);
  const float vmt = vmtrecord::counted_vmt(f);
  t.flags.data_error = true;
  for (int i = 0; i < vmtrecord::kEmissionTests; ++i) {
    if (!(faults & (1u << i))) continue;
    recio::write(t.out, kFaultLines[i], std::int32_t{f.east}, std::int32_t{f.north},
                 std::int32_t{f.county}, std::int32_t{f.state}, std::int32_t{f.fclass}, vmt,
                 f.speed);
  }
  // It adds to TVMT alone; without a county or class it has no seasonal
  // factor and adds nothing at all.
  if (!(faults & (vmtrecord::bad_county | vmtrecord::bad_class)))
    t.sums.tvmt = t.sums.tvmt + t.seasonal.factor[f.county][f.fclass] * vmt;
  if (t.observer) t.observer->on_record(record, faults, RecordFigures{});
}

// The class code of the last record taken apart: every record of a link
// carries the same one, so it is decoded and tested once per link.
struct LastCodes {
  std::int16_t pcodes = 0;
  bool known = false;
  unsigned faults = 0;   // of county, state and class
  bool counted = false;  // counted state, not the excluded county
  int county = 0, state = 0, fclass = 0;
};

// A class code taken apart and tested.
inline LastCodes codes_of(std::int16_t pcodes) {
  const vmtrecord::VmtFields f = vmtrecord::decode(VmtRecord{0, pcodes, 0, 0, 0});
  return {pcodes,
          true,
          vmtrecord::code_faults(f.county, f.state, f.fclass),
          vmtrecord::counted(f.county, f.state),
          f.county,
          f.state,
          f.fclass};
}

// The pass over one record; inlined into the pass loop, which is built
// twice: without an observer it has no trace of one.
template <bool kObserved>
[[gnu::always_inline]] inline void add_one(const VmtRecord& record, LastCodes& last,
                                           const Tables& t) {
  if (!last.known || record.pcodes != last.pcodes) last = codes_of(record.pcodes);
  const int east = record.pgrid / 100;
  const int north = record.pgrid - 100 * east;
  const float speed = static_cast<float>(record.psped) / 100.0f;
  const float vmt = last.counted ? static_cast<float>(record.pvmt) / 100.0f : 0.0f;
  // The same tests as the mask, as conditions: the mask is made only for a
  // record that fails one.
  if (last.faults != 0 || vmtrecord::east_outside(east) || vmtrecord::north_outside(north) ||
      vmtrecord::speed_outside(speed, vmt)) {
    const unsigned faults =
        last.faults | vmtrecord::grid_faults(east, north) | vmtrecord::speed_faults(speed, vmt);
    return add_faulty_record(record, faults, t);
  }

  const int c = last.fclass;
  const RecordFigures fig = record_figures(last.county, c, vmt, speed, t.seasonal, t.factors);
  Sums& s = t.sums;
  s.tvmt = s.tvmt + fig.vmt;
  if constexpr (kObserved) t.observer->on_record(record, 0, fig);
  // Adding zero leaves every sum as it is (no sum can be -0.0).
  if (fig.vmt == 0.0f) return;

  add_slot(s.grid_vmt[east][north], c, fig.vmt);
  add_slot(s.grid_hours[east][north], c, fig.hours);
  for (int p = 1; p <= kPollutants; ++p) s.grid_kg[east][north][p] += fig.kg[p];
  for (int k : {last.county, kCountyTotal}) {
    add_slot(s.county_vmt[k], c, fig.vmt);
    add_slot(s.county_hours[k], c, fig.hours);
    for (int p = 1; p <= kPollutants; ++p) s.county_kg[k][p] += fig.kg[p];
  }
  for (int st : {last.state, kStateTotal}) {
    add_slot(s.state_vmt[st], c, fig.vmt);
    add_slot(s.state_hours[st], c, fig.hours);
    for (int p = 1; p <= kPollutants; ++p) s.state_kg[st][p] += fig.kg[p];
  }
}

// The pass a block of records at a time, for a run without an observer:
// the records are taken field by field straight out of the read buffer,
// the divisions of a block are done in straight loops over it, and only
// then are the figures added, in record order. Every operation is the one
// add_one does, in the same precision, and every sum takes its additions in
// the same order, so the sums are the same to the bit.
//
// Only counted records add anything, and every counted record is of the
// counted state; so the county total row, the counted state's row and the
// state total row take the same additions in the same order. They are
// summed once, in the county total row, and copied to the state rows at the
// end of the pass. The pass is taken this way only when the three rows
// agree at its start (they do in every run: all sums start at zero).
constexpr int kBlock = 1024;
constexpr std::size_t kFramed = vmtrecord::kVmtRecordBytes + 2;  // length byte, data, length byte

std::int16_t int16_at(const unsigned char* b) {
  std::int16_t v;
  std::memcpy(&v, b, sizeof v);
  return v;
}
std::int32_t int32_at(const unsigned char* b) {
  std::int32_t v;
  std::memcpy(&v, b, sizeof v);
  return v;
}

// The record's tests on its integers, without the divisions: PSPED / 100.0
// is above 55.0 exactly when PSPED is above 5500 and below 3.0 exactly when
// PSPED is below 300 (both limits are exact in single precision and the
// rounded quotient grows with PSPED); PVMT / 100.0 is 0.0 only for 0.
constexpr int kHighPsped = 5500;
constexpr int kLowPsped = 300;
static_assert(kHighPsped / 100.0f == vmtrecord::kHighSpeed &&
              kLowPsped / 100.0f == vmtrecord::kLowSpeed);

// Grid codes of the cells inside the grid, as flags by code.
constexpr int kGridCodes = 100 * kGridEast + kGridNorth + 1;
constexpr std::array<bool, kGridCodes> kInsideGrid = [] {
  std::array<bool, kGridCodes> inside{};
  for (int e = 1; e <= kGridEast; ++e)
    for (int n = 1; n <= kGridNorth; ++n) inside[100 * e + n] = true;
  return inside;
}();

// 1 when the grid code or the speed fails a test that holds for every
// record, 0 when both pass.
unsigned grid_or_speed_fails(int pgrid, int psped) {
  const bool inside = static_cast<unsigned>(pgrid) < kGridCodes && kInsideGrid[pgrid];
  return static_cast<unsigned>(!inside | (psped > kHighPsped));
}

// The fields of a run of counted records, and what each adds.
struct CountedRun {
  std::int32_t pgrid[kBlock], pvmt[kBlock], psped[kBlock];
  float v[kBlock];                     // seasonal VMT
  float speed[kBlock];                 // PSPED / 100
  float product[kPollutants][kBlock];  // emission factor x V
  float divisor[kBlock];
  std::int32_t row[kBlock];  // speed row
  float hours[kBlock], kg[kPollutants][kBlock];
};

// The sums of a county row and of the total row that a record of one
// class adds to, side by side: VMT of the class, VMT total, hours of the
// class, hours total, kilograms 1-3; each figure adds to both of a pair.
constexpr int kFigures = 7;
using RowPairs = double[kFigures][2];

void load_pairs(RowPairs& pairs, const Sums& s, int county, int c) {
  const int row[2] = {county, kCountyTotal};
  for (int k = 0; k < 2; ++k) {
    pairs[0][k] = s.county_vmt[row[k]][c];
    pairs[1][k] = s.county_vmt[row[k]][kTotalSlot];
    pairs[2][k] = s.county_hours[row[k]][c];
    pairs[3][k] = s.county_hours[row[k]][kTotalSlot];
    for (int p = 1; p <= kPollutants; ++p) pairs[3 + p][k] = s.county_kg[row[k]][p];
  }
}

void store_pairs(const RowPairs& pairs, Sums& s, int county, int c) {
  const int row[2] = {county, kCountyTotal};
  for (int k = 0; k < 2; ++k) {
    s.county_vmt[row[k]][c] = pairs[0][k];
    s.county_vmt[row[k]][kTotalSlot] = pairs[1][k];
    s.county_hours[row[k]][c] = pairs[2][k];
    s.county_hours[row[k]][kTotalSlot] = pairs[3][k];
    for (int p = 1; p <= kPollutants; ++p) s.county_kg[row[k]][p] = pairs[3 + p][k];
  }
}

// The figures of `m` good counted records of one county and class. A
// record whose seasonal VMT is 0 gets figures of zeros, whose additions
// leave every sum as it is (no sum can be -0.0), just as the record adds
// nothing in add_one.
[[gnu::always_inline]] inline void run_figures(CountedRun& r, int m, bool any_zero, int county,
                                               int c, const Tables& t) {
  const float factor = t.seasonal.factor[county][c];
  const int area = kCountyArea[county];
  for (int i = 0; i < m; ++i) {
    r.v[i] = factor * (static_cast<float>(r.pvmt[i]) / 100.0f);
    r.speed[i] = static_cast<float>(r.psped[i]) / 100.0f;
  }
  if (!any_zero && factor != 0.0f) {
    // Every record has VMT, so its speed passed the test: at least 3.0, its
    // row at least 3.
    for (int i = 0; i < m; ++i) r.row[i] = speed_row(r.speed[i]);
    for (int i = 0; i < m; ++i)
      for (int p = 1; p <= kPollutants; ++p)
        r.product[p - 1][i] = t.factors.gpm[r.row[i]][p][area][c] * r.v[i];
    for (int i = 0; i < m; ++i) r.hours[i] = r.v[i] / r.speed[i];
  } else {
    for (int i = 0; i < m; ++i) {
      const bool none = r.v[i] == 0.0f;
      const int row = none ? kTopSpeed : speed_row(r.speed[i]);
      for (int p = 1; p <= kPollutants; ++p)
        r.product[p - 1][i] = none ? 0.0f : t.factors.gpm[row][p][area][c] * r.v[i];
      r.divisor[i] = none ? 1.0f : r.speed[i];
    }
    for (int i = 0; i < m; ++i) r.hours[i] = r.v[i] / r.divisor[i];
  }
  for (int p = 0; p < kPollutants; ++p)
    for (int i = 0; i < m; ++i) r.kg[p][i] = r.product[p][i] / 1000.0f;
}

// The sums of one grid cell for one class, held in locals while a run of
// records stays in the cell.
struct CellSums {
  float vmt, vmt_total, hours, hours_total, kg[kPollutants];
};

// The additions of `m` records of one county and class whose figures are
// made, in record order. With `kOneCell` every record lies in the cell of
// the first.
template <bool kOneCell>
[[gnu::always_inline]] inline void add_run(const CountedRun& r, int m, int county, int c, Sums& s) {
  RowPairs pairs;
  load_pairs(pairs, s, county, c);
  float tvmt = s.tvmt;
  const int e0 = r.pgrid[0] / 100;
  const int n0 = r.pgrid[0] - 100 * e0;
  CellSums cell{};
  if constexpr (kOneCell) {
    cell = {s.grid_vmt[e0][n0][c],
            s.grid_vmt[e0][n0][kTotalSlot],
            s.grid_hours[e0][n0][c],
            s.grid_hours[e0][n0][kTotalSlot],
            {}};
    for (int p = 1; p <= kPollutants; ++p) cell.kg[p - 1] = s.grid_kg[e0][n0][p];
  }
  for (int i = 0; i < m; ++i) {
    const float v = r.v[i];
    const float h = r.hours[i];
    tvmt = tvmt + v;
    if constexpr (kOneCell) {
      cell.vmt += v;
      cell.vmt_total += v;
      cell.hours += h;
      cell.hours_total += h;
      for (int p = 0; p < kPollutants; ++p) cell.kg[p] += r.kg[p][i];
    } else {
      const int e = r.pgrid[i] / 100;
      const int n = r.pgrid[i] - 100 * e;
      add_slot(s.grid_vmt[e][n], c, v);
      add_slot(s.grid_hours[e][n], c, h);
      for (int p = 1; p <= kPollutants; ++p) s.grid_kg[e][n][p] += r.kg[p - 1][i];
    }
    const double fig[kFigures] = {v, v, h, h, r.kg[0][i], r.kg[1][i], r.kg[2][i]};
    for (int j = 0; j < kFigures; ++j) {
      pairs[j][0] += fig[j];
      pairs[j][1] += fig[j];
    }
  }
  if constexpr (kOneCell) {
    s.grid_vmt[e0][n0][c] = cell.vmt;
    s.grid_vmt[e0][n0][kTotalSlot] = cell.vmt_total;
    s.grid_hours[e0][n0][c] = cell.hours;
    s.grid_hours[e0][n0][kTotalSlot] = cell.hours_total;
    for (int p = 1; p <= kPollutants; ++p) s.grid_kg[e0][n0][p] = cell.kg[p - 1];
  }
  s.tvmt = tvmt;
  store_pairs(pairs, s, county, c);
}

// What the observer is told a good record of a counted run added: as
// record_figures has it, no hours and no emissions without VMT.
RecordFigures added_figures(const CountedRun& r, int i) {
  RecordFigures fig;
  fig.vmt = r.v[i];
  if (fig.vmt == 0.0f) return fig;
  fig.hours = r.hours[i];
  for (int p = 1; p <= kPollutants; ++p) fig.kg[p] = r.kg[p - 1][i];
  return fig;
}

// `n` framed records from `first` on (kFramed bytes apart), a run of one
// class code at a time. A run of uncounted records is only tested: when
// good it adds 0.0 to TVMT and nothing else.
template <bool kObserved>
void pass_block(const unsigned char* first, int n, LastCodes& last, const Tables& t) {
  CountedRun run;
  for (int from = 0, to; from < n; from = to) {
    const std::int16_t pcodes = int16_at(first + from * kFramed + 3);
    if (!last.known || pcodes != last.pcodes) last = codes_of(pcodes);
    unsigned faults = last.faults;
    to = from;
    if (last.counted) {
      const std::int16_t pgrid = int16_at(first + from * kFramed + 1);
      bool other_cell = false, any_zero = false;
      for (const unsigned char* r = first + from * kFramed + 1; to < n && int16_at(r + 2) == pcodes;
           ++to, r += kFramed) {
        const int k = to - from;
        run.pgrid[k] = int16_at(r);
        run.pvmt[k] = int32_at(r + 4);
        run.psped[k] = int16_at(r + 8);
        faults |= grid_or_speed_fails(run.pgrid[k], run.psped[k]) |
                  static_cast<unsigned>(run.psped[k] < kLowPsped && run.pvmt[k] != 0);
        other_cell |= run.pgrid[k] != pgrid;
        any_zero |= run.pvmt[k] == 0;
      }
      if (faults == 0) {
        const int m = to - from;
        run_figures(run, m, any_zero, last.county, last.fclass, t);
        if constexpr (kObserved)
          for (int i = 0; i < m; ++i)
            t.observer->on_record(vmtrecord::record_from_bytes(first + (from + i) * kFramed + 1), 0,
                                  added_figures(run, i));
        if (other_cell)
          add_run<false>(run, m, last.county, last.fclass, t.sums);
        else
          add_run<true>(run, m, last.county, last.fclass, t.sums);
        continue;
      }
    } else {
      // Two records a step while both are of the run.
      const unsigned char* r = first + from * kFramed + 1;
      for (; to + 1 < n && int16_at(r + 2) == pcodes && int16_at(r + kFramed + 2) == pcodes;
           to += 2, r += 2 * kFramed)
        faults |= grid_or_speed_fails(int16_at(r), int16_at(r + 8)) |
                  grid_or_speed_fails(int16_at(r + kFramed), int16_at(r + kFramed + 8));
      for (; to < n && int16_at(r + 2) == pcodes; ++to, r += kFramed)
        faults |= grid_or_speed_fails(int16_at(r), int16_at(r + 8));
      // Good uncounted records add 0.0 to TVMT and nothing else.
      if (faults == 0) {
        if constexpr (kObserved) {
          RecordFigures none;
          none.vmt = t.seasonal.factor[last.county][last.fclass] * 0.0f;
          for (int i = from; i < to; ++i)
            t.observer->on_record(vmtrecord::record_from_bytes(first + i * kFramed + 1), 0, none);
        }
        continue;
      }
    }
    // A run with a bad record: record by record, its lines in order.
    for (int i = from; i < to; ++i)
      add_one<kObserved>(vmtrecord::record_from_bytes(first + i * kFramed + 1), last, t);
  }
}

// Whether the county total row and the rows of the counted state and of the
// state total hold the same values, to the bit.
bool totals_agree(const Sums& s) {
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(a, b, sizeof a) == 0; };
  for (int st : {kCountedState, kStateTotal})
    if (!same(s.county_vmt[kCountyTotal], s.state_vmt[st]) ||
        !same(s.county_hours[kCountyTotal], s.state_hours[st]) ||
        !same(s.county_kg[kCountyTotal], s.state_kg[st]))
      return false;
  return true;
}

void copy_totals_to_states(Sums& s) {
  for (int st : {kCountedState, kStateTotal}) {
    std::memcpy(s.state_vmt[st], s.county_vmt[kCountyTotal], sizeof s.state_vmt[st]);
    std::memcpy(s.state_hours[st], s.county_hours[kCountyTotal], sizeof s.state_hours[st]);
    std::memcpy(s.state_kg[st], s.county_kg[kCountyTotal], sizeof s.state_kg[st]);
  }
}

template <bool kObserved>
void run_blocks(recio::RecordFile& vmt, const Tables& t) {
  static_assert(kFramed == 14 && kBlock <= 255 * 255);
  LastCodes last;
  while (true) {
    const unsigned char* first = nullptr;
    const std::size_t n = vmt.read_buffered(vmtrecord::kVmtRecordBytes, kBlock, first);
    if (n > 0) {
      pass_block<kObserved>(first, static_cast<int>(n), last, t);
      continue;
    }
    // A record across the end of the buffer, the first of the file or one
    // framed otherwise: read on its own.
    VmtRecord record;
    if (vmtrecord::read(vmt, record) != recio::Status::ok) break;
    unsigned char framed[kFramed];
    framed[0] = framed[kFramed - 1] = static_cast<unsigned char>(vmtrecord::kVmtRecordBytes);
    std::memcpy(framed + 1, &record, sizeof record);
    pass_block<kObserved>(framed, 1, last, t);
  }
  copy_totals_to_states(t.sums);
}

}  // namespace

void add_record(const VmtRecord& record, const SeasonalFactors& seasonal,
                const EmissionFactors& factors, Sums& sums, RunFlags& flags,
                recio::TextChannel& out, RecordObserver* observer) {
  LastCodes last;
  const Tables t{seasonal, factors, sums, flags, out, observer};
  if (observer)
    add_one<true>(record, last, t);
  else
    add_one<false>(record, last, t);
}

void run_vmt_pass(recio::RecordFile& vmt, const SeasonalFactors& seasonal,
                  const EmissionFactors& factors, Sums& sums, RunFlags& flags,
                  recio::TextChannel& out, RecordObserver* observer) {
  const Tables t{seasonal, factors, sums, flags, out, observer};
  LastCodes last;
  if (totals_agree(sums)) {
    if (observer)
      run_blocks<true>(vmt, t);
    else
      run_blocks<false>(vmt, t);
  } else if (observer) {
    for (VmtRecord record; vmtrecord::read(vmt, record) == recio::Status::ok;)
      add_one<true>(record, last, t);
  } else {
    for (VmtRecord record; vmtrecord::read(vmt, record) == recio::Status::ok;)
      add_one<false>(record, last, t);
  }
}

void show_tvmt(const Sums& sums) { recio::write(recio::console(), kTvmtLine, sums.tvmt); }

void stop_on_data_errors(recio::TextChannel& out, const RunFlags& flags) {
  if (!flags.data_error) return;
  recio::write(out, kDataStop);
  recio::stop_with_code(33);
}

}  // namespace emisinv
