#include "emisinv/block_pass.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "emisinv/record_lanes.h"

namespace emisinv {

using namespace lanes;
using vmtrecord::VmtRecord;

// The emission factors of each area and class by speed row, the three
// pollutants side by side after a lane of 0.0: a record's kilograms are
// one product and one quotient of four lanes.
struct FactorsByRow {
  Float4 gpm[kAreas + 1][kClasses + 1][kTopSpeed + 1];
};

namespace {

constexpr int kBlock = 1024;
// The record's tests on its integers, without the divisions: PSPED / 100.0
// is above 55.0 exactly when PSPED is above 5500 and below 3.0 exactly when
// PSPED is below 300 (both limits are exact in single precision and the
// rounded quotient grows with PSPED); PVMT / 100.0 is 0.0 only for 0.
constexpr int kHighPsped = 5500;
constexpr int kLowPsped = 300;
static_assert(kHighPsped / 100.0f == vmtrecord::kHighSpeed &&
              kLowPsped / 100.0f == vmtrecord::kLowSpeed);

// 1 for each PGRID code, taken as 16 bits without sign, of a cell outside
// the grid; a negative code is outside too.
constexpr int kCodes16 = 1 << 16;
constexpr std::array<std::uint8_t, kCodes16> kOutsideGrid = [] {
  std::array<std::uint8_t, kCodes16> outside{};
  for (int code = 0; code < kCodes16; ++code) {
    const int pgrid = static_cast<std::int16_t>(code);
    const int east = pgrid / 100;
    const int north = pgrid - 100 * east;
    outside[code] = east < 1 || east > kGridEast || north < 1 || north > kGridNorth;
  }
  return outside;
}();

// The codes of the first and the last cell of the grid: a code between
// them is of a cell when its north index is 1-41.
constexpr int kLowestGridCode = 100 + 1;
constexpr int kHighestGridCode = 100 * kGridEast + kGridNorth;

// The tests of a run of uncounted records from `r` on, at most `most`
// records: those on the grid code and the speed limit, which hold for every
// record. Eight a step, then four, then one.
// Returns the records of the run; `fails` is 1 when one of them fails a
// test.
[[gnu::always_inline]] inline int test_uncounted(const unsigned char* r, int most,
                                                 std::int16_t pcodes, unsigned& fails) {
  const auto code = static_cast<std::uint16_t>(pcodes);
  unsigned outside = 0;
  int fastest = kHighPsped;
  int k = 0;
  const auto test = [&](const unsigned char* at) {
    outside |= kOutsideGrid[uint16_at(at + kPgridAt)];
    fastest = std::max(fastest, int{int16_at(at + kPspedAt)});
  };
  // Eight records a step in 16-bit lanes while all eight are of the run
  // and one more record follows them.
  Short8 bad{};
  for (; k + 9 <= most; k += 8, r += 8 * kFramed) {
    Fields8 f;
    fields8(r, f);
    if (any(f.pcodes != code)) break;
    const UShort8 north = f.pgrid - f.pgrid / 100 * 100;
    constexpr std::uint16_t lowest = kLowestGridCode, span = kHighestGridCode - kLowestGridCode,
                            top_north = kGridNorth - 1;
    constexpr std::int16_t high = kHighPsped;
    bad |= (f.pgrid - lowest > span) | (north - std::uint16_t{1} > top_north) |
           (reinterpret_cast<Short8>(f.psped) > high);
  }
  outside = static_cast<unsigned>(any(bad));
  for (; k + 4 <= most; k += 4, r += 4 * kFramed) {
    if (((uint16_at(r + kPcodesAt) ^ code) | (uint16_at(r + kFramed + kPcodesAt) ^ code) |
         (uint16_at(r + 2 * kFramed + kPcodesAt) ^ code) |
         (uint16_at(r + 3 * kFramed + kPcodesAt) ^ code)) != 0)
      break;
    test(r);
    test(r + kFramed);
    test(r + 2 * kFramed);
    test(r + 3 * kFramed);
  }
  for (; k < most && uint16_at(r + kPcodesAt) == code; ++k, r += kFramed) test(r);
  fails = outside | static_cast<unsigned>(fastest > kHighPsped);
  return k;
}

void load_factors_by_row(FactorsByRow& by_row, const EmissionFactors& factors) {
  for (int a = 1; a <= kAreas; ++a)  // every area: a region's unused ones hold zeros
    for (int c = 1; c <= kClasses; ++c)
      for (int row = 0; row <= kTopSpeed; ++row)
        by_row.gpm[a][c][row] = Float4{0.0f, factors.gpm[row][1][a][c], factors.gpm[row][2][a][c],
                                       factors.gpm[row][3][a][c]};
}

// The fields of a run of counted records, and what each adds.
struct CountedRun {
  std::int16_t pgrid[kBlock];
  std::int32_t pvmt[kBlock], psped[kBlock];
  std::int32_t cell[kBlock];  // east x (kGridNorth + 1) + north
  float v[kBlock];            // seasonal VMT
  float speed[kBlock];        // PSPED / 100
  float divisor[kBlock];
  float hours[kBlock];
  std::int32_t row[kBlock];  // speed row
};

// The fields of a run of counted records from `r` on, at most `most`
// records: eight a step, then four, then one. Returns the records of the
// run.
[[gnu::always_inline]] inline int take_counted(const unsigned char* r, int most,
                                               std::int16_t pcodes, CountedRun& run) {
  const auto code = static_cast<std::uint16_t>(pcodes);
  int k = 0;
  const auto take = [&](const unsigned char* at, int i) {
    run.pgrid[i] = int16_at(at + kPgridAt);
    run.pvmt[i] = int32_at(at + kPvmtAt);
    run.psped[i] = int16_at(at + kPspedAt);
  };
  // Eight records a step while all eight are of the run and one more
  // record follows them.
  using Int8 = std::int32_t __attribute__((vector_size(32)));
  for (; k + 9 <= most; k += 8, r += 8 * kFramed) {
    Fields8 f;
    fields8(r, f);
    if (any(f.pcodes != code)) break;
    store(run.pgrid + k, f.pgrid);
    store(run.pvmt + k, f.pvmt[0]);
    store(run.pvmt + k + 4, f.pvmt[1]);
    store(run.psped + k, __builtin_convertvector(reinterpret_cast<Short8>(f.psped), Int8));
  }
  for (; k + 4 <= most; k += 4, r += 4 * kFramed) {
    if (((uint16_at(r + kPcodesAt) ^ code) | (uint16_at(r + kFramed + kPcodesAt) ^ code) |
         (uint16_at(r + 2 * kFramed + kPcodesAt) ^ code) |
         (uint16_at(r + 3 * kFramed + kPcodesAt) ^ code)) != 0)
      break;
    for (int j = 0; j < 4; ++j) take(r + j * kFramed, k + j);
  }
  for (; k < most && uint16_at(r + kPcodesAt) == code; ++k, r += kFramed) take(r, k);
  return k;
}

// The run's grid tests on its PGRID codes, with the cell of each record;
// 1 when a record lies outside the grid.
[[gnu::always_inline]] inline unsigned grid_fails(CountedRun& r, int m, bool& other_cell) {
  unsigned fails = 0, other = 0;
  const std::int16_t pgrid = r.pgrid[0];
  for (int i = 0; i < m; ++i) {
    const int east = r.pgrid[i] / 100;
    const int north = r.pgrid[i] - 100 * east;
    fails |= static_cast<unsigned>(static_cast<unsigned>(east - 1) >= unsigned{kGridEast}) |
             static_cast<unsigned>(static_cast<unsigned>(north - 1) >= unsigned{kGridNorth});
    r.cell[i] = east * (kGridNorth + 1) + north;
    other |= static_cast<unsigned>(r.pgrid[i] != pgrid);
  }
  other_cell = other != 0;
  return fails;
}

// The run's speed tests; 1 when a record fails one.
[[gnu::always_inline]] inline unsigned speed_fails(const CountedRun& r, int m, bool& any_zero) {
  unsigned fails = 0, zero = 0;
  for (int i = 0; i < m; ++i) {
    fails |=
        static_cast<unsigned>(r.psped[i] > kHighPsped) |
        (static_cast<unsigned>(r.psped[i] < kLowPsped) & static_cast<unsigned>(r.pvmt[i] != 0));
    zero |= static_cast<unsigned>(r.pvmt[i] == 0);
  }
  any_zero = zero != 0;
  return fails;
}

// No record of a run with a factor this far from 0.0 and VMT in every
// record loses its VMT to underflow (PVMT / 100 is at least 0.01).
constexpr float kSafeFactor = 1e-30f;

// The figures of `m` good counted records of one county and class but their
// kilograms, which add_run makes as it adds them. A record whose seasonal
// VMT is 0 gets figures of zeros, whose additions leave every sum as it is
// (no sum can be -0.0), just as the record adds nothing in add_one. True
// when such a record may be among them.
[[gnu::always_inline]] inline bool run_figures(CountedRun& r, int m, bool any_zero, float factor) {
  for (int i = 0; i < m; ++i) {
    r.v[i] = factor * (static_cast<float>(r.pvmt[i]) / 100.0f);
    r.speed[i] = static_cast<float>(r.psped[i]) / 100.0f;
  }
  if (!any_zero && (factor >= kSafeFactor || factor <= -kSafeFactor)) {
    // Every record has VMT, so its speed passed the test: at least 3.0, its
    // row at least 3.
    for (int i = 0; i < m; ++i) r.row[i] = speed_row(r.speed[i]);
    for (int i = 0; i < m; ++i) r.hours[i] = r.v[i] / r.speed[i];
    return false;
  }
  for (int i = 0; i < m; ++i) {
    const bool none = r.v[i] == 0.0f;
    r.row[i] = none ? 0 : speed_row(r.speed[i]);
    r.divisor[i] = none ? 1.0f : r.speed[i];
  }
  for (int i = 0; i < m; ++i) r.hours[i] = r.v[i] / r.divisor[i];
  return true;
}

// A record's kilograms of pollutants 1-3 in lanes 1-3 and 0.0 in lane 0,
// from the factors of its area and class by speed row.
template <bool kMayBeNone>
[[gnu::always_inline]] inline Float4 record_kg(const CountedRun& r, int i, const Float4* gpm) {
  const float v = r.v[i];
  Float4 kg = gpm[r.row[i]] * v / 1000.0f;
  if (kMayBeNone && v == 0.0f) kg = Float4{};
  kg[0] = 0.0f;
  return kg;
}

// The additions of `m` records of one county and class whose figures are
// made, in record order. With `kOneCell` every record lies in the cell of
// the first. The county row and the total row take the same figures: VMT
// and hours of the class and total slots side by side, and the kilogram
// row as it lies (its element 0 unused and left as it is).
template <bool kOneCell, bool kMayBeNone>
[[gnu::always_inline]] inline void add_run(const CountedRun& r, int m, int county, int c,
                                           const Float4* gpm, Sums& s) {
  const int rows[2] = {county, kCountyTotal};
  Double4 travel[2], kg[2];
  for (int k = 0; k < 2; ++k) {
    travel[k] = Double4{s.county_vmt[rows[k]][c], s.county_vmt[rows[k]][kTotalSlot],
                        s.county_hours[rows[k]][c], s.county_hours[rows[k]][kTotalSlot]};
    load(kg[k], s.county_kg[rows[k]]);
  }
  float tvmt = s.tvmt;
  float* const grid_vmt = &s.grid_vmt[0][0][0];
  float* const grid_hours = &s.grid_hours[0][0][0];
  float* const grid_kg = &s.grid_kg[0][0][0];
  constexpr int kVmtRow = kTotalSlot + 1, kKgRow = kPollutants + 1;
  const int cell0 = r.cell[0];
  // The one cell's VMT and hours of the class and total slots, side by
  // side as the figures are.
  Float4 cell_travel{};
  const UInt4 slots{c == 1 ? ~0u : 0u, c == 2 ? ~0u : 0u, c == 3 ? ~0u : 0u, ~0u};
  Float4 cell_kg{};
  if constexpr (kOneCell) {
    cell_travel = Float4{grid_vmt[cell0 * kVmtRow + c], grid_vmt[cell0 * kVmtRow + kTotalSlot],
                         grid_hours[cell0 * kVmtRow + c], grid_hours[cell0 * kVmtRow + kTotalSlot]};
    cell_kg = load4(grid_kg + cell0 * kKgRow);
  }
  for (int i = 0; i < m; ++i) {
    const float v = r.v[i], h = r.hours[i];
    const Float4 fig_kg = record_kg<kMayBeNone>(r, i, gpm);
    const Float4 fig_travel{v, v, h, h};
    tvmt = tvmt + v;
    if constexpr (kOneCell) {
      cell_travel += fig_travel;
      cell_kg += fig_kg;
    } else {
      // Slots 1-4 of the cell's VMT and hours: the class slot and the total
      // slot take the figure, the other two 0.0, which leaves them as they
      // are.
      const int cell = r.cell[i];
      float* const cell_vmt_row = grid_vmt + cell * kVmtRow + 1;
      float* const cell_hours_row = grid_hours + cell * kVmtRow + 1;
      store(cell_vmt_row, load4(cell_vmt_row) + reinterpret_cast<Float4>(
                                                    reinterpret_cast<UInt4>(Float4{} + v) & slots));
      store(cell_hours_row,
            load4(cell_hours_row) +
                reinterpret_cast<Float4>(reinterpret_cast<UInt4>(Float4{} + h) & slots));
      float* const cell_kg_row = grid_kg + cell * kKgRow;
      store(cell_kg_row, load4(cell_kg_row) + fig_kg);
    }
    const Double4 travel_fig = __builtin_convertvector(fig_travel, Double4);
    const Double4 kg_fig = __builtin_convertvector(fig_kg, Double4);
    for (int k = 0; k < 2; ++k) {
      travel[k] += travel_fig;
      kg[k] += kg_fig;
    }
  }
  if constexpr (kOneCell) {
    grid_vmt[cell0 * kVmtRow + c] = cell_travel[0];
    grid_vmt[cell0 * kVmtRow + kTotalSlot] = cell_travel[1];
    grid_hours[cell0 * kVmtRow + c] = cell_travel[2];
    grid_hours[cell0 * kVmtRow + kTotalSlot] = cell_travel[3];
    for (int p = 1; p <= kPollutants; ++p) grid_kg[cell0 * kKgRow + p] = cell_kg[p];
  }
  s.tvmt = tvmt;
  for (int k = 0; k < 2; ++k) {
    s.county_vmt[rows[k]][c] = travel[k][0];
    s.county_vmt[rows[k]][kTotalSlot] = travel[k][1];
    s.county_hours[rows[k]][c] = travel[k][2];
    s.county_hours[rows[k]][kTotalSlot] = travel[k][3];
    for (int p = 1; p <= kPollutants; ++p) s.county_kg[rows[k]][p] = kg[k][p];
  }
}

// What the observer is told a good record of a counted run added: as
// record_figures has it, no hours and no emissions without VMT.
RecordFigures added_figures(const CountedRun& r, int i, const Float4* gpm) {
  RecordFigures fig;
  fig.vmt = r.v[i];
  if (fig.vmt == 0.0f) return fig;
  fig.hours = r.hours[i];
  const Float4 kg = record_kg<false>(r, i, gpm);
  for (int p = 1; p <= kPollutants; ++p) fig.kg[p] = kg[p];
  return fig;
}

// `n` framed records from `first` on (kFramed bytes apart), a run of one
// class code at a time. A run of uncounted records is only tested: when
// good it adds 0.0 to TVMT and nothing else.
template <bool kObserved>
[[gnu::always_inline]] inline void pass_block(const unsigned char* first, int n, LastCodes& last,
                                              const Tables& t, const FactorsByRow& by_row) {
  CountedRun run;
  const auto framed = [first](int i) { return first + i * kFramed; };
  for (int from = 0, to; from < n; from = to) {
    const std::int16_t pcodes = int16_at(vmtrecord::framed_pcodes(framed(from)));
    if (!last.known || pcodes != last.pcodes) last = codes_of(pcodes, t.region);
    unsigned faults = last.faults;
    to = from;
    if (last.counted) {
      to = from + take_counted(vmtrecord::framed_data(framed(from)), n - from, pcodes, run);
      bool other_cell = false, any_zero = false;
      faults |= grid_fails(run, to - from, other_cell) | speed_fails(run, to - from, any_zero);
      if (faults == 0) {
        const int m = to - from;
        const int county = last.county, c = last.fclass;
        const Float4* gpm = by_row.gpm[t.region.county_area[county]][c];
        const bool may_be_none = run_figures(run, m, any_zero, t.seasonal.factor[county][c]);
        if constexpr (kObserved)
          for (int i = 0; i < m; ++i)
            t.observer->on_record(vmtrecord::take_framed(framed(from + i)), 0,
                                  added_figures(run, i, gpm));
        if (other_cell && may_be_none)
          add_run<false, true>(run, m, county, c, gpm, t.sums);
        else if (other_cell)
          add_run<false, false>(run, m, county, c, gpm, t.sums);
        else if (may_be_none)
          add_run<true, true>(run, m, county, c, gpm, t.sums);
        else
          add_run<true, false>(run, m, county, c, gpm, t.sums);
        continue;
      }
    } else {
      unsigned fails = 0;
      to = from + test_uncounted(vmtrecord::framed_data(framed(from)), n - from, pcodes, fails);
      faults |= fails;
      // Good uncounted records add 0.0 to TVMT and nothing else.
      if (faults == 0) {
        if constexpr (kObserved) {
          RecordFigures none;
          none.vmt = t.seasonal.factor[last.county][last.fclass] * 0.0f;
          for (int i = from; i < to; ++i)
            t.observer->on_record(vmtrecord::take_framed(framed(i)), 0, none);
        }
        continue;
      }
    }
    // A run with a bad record: record by record, its lines in order.
    add_each(first, from, to, last, t);
  }
}

void copy_totals_to_states(Sums& s, int counted_state) {
  for (int st : {counted_state, kStateTotal}) {
    std::memcpy(s.state_vmt[st], s.county_vmt[kCountyTotal], sizeof s.state_vmt[st]);
    std::memcpy(s.state_hours[st], s.county_hours[kCountyTotal], sizeof s.state_hours[st]);
    std::memcpy(s.state_kg[st], s.county_kg[kCountyTotal], sizeof s.state_kg[st]);
  }
}

}  // namespace

void pass_block_observed(const unsigned char* first, int n, LastCodes& last, const Tables& t,
                         const FactorsByRow& by_row) {
  pass_block<true>(first, n, last, t, by_row);
}

void pass_block_base(const unsigned char* first, int n, LastCodes& last, const Tables& t,
                     const FactorsByRow& by_row) {
  pass_block<false>(first, n, last, t, by_row);
}

[[gnu::target("avx2")]] void pass_block_avx2(const unsigned char* first, int n, LastCodes& last,
                                             const Tables& t, const FactorsByRow& by_row) {
  pass_block<false>(first, n, last, t, by_row);
}

// Whether the county total row and the rows of the counted state and of the
// state total hold the same values, to the bit.
bool block_pass_applies(const Sums& s, int counted_state) {
  const auto same = [](const auto& a, const auto& b) { return std::memcmp(a, b, sizeof a) == 0; };
  for (int st : {counted_state, kStateTotal})
    if (!same(s.county_vmt[kCountyTotal], s.state_vmt[st]) ||
        !same(s.county_hours[kCountyTotal], s.state_hours[st]) ||
        !same(s.county_kg[kCountyTotal], s.state_kg[st]))
      return false;
  return true;
}

void run_blocks(recio::RecordFile& vmt, const Tables& t, BlockPass pass_block) {
  static_assert(kBlock <= 255 * 255);
  FactorsByRow by_row;
  load_factors_by_row(by_row, t.factors);
  LastCodes last;
  while (true) {
    const unsigned char* first = nullptr;
    const std::size_t n = vmtrecord::read_framed(vmt, kBlock, first);
    if (n > 0) {
      pass_block(first, static_cast<int>(n), last, t, by_row);
      continue;
    }
    // A record across the end of the buffer, the first of the file or one
    // framed otherwise: read on its own.
    VmtRecord record;
    if (vmtrecord::read(vmt, record) != recio::Status::ok) break;
    unsigned char framed[kFramed];
    vmtrecord::put_framed(framed, record);
    pass_block(framed, 1, last, t, by_row);
  }
  copy_totals_to_states(t.sums, t.region.counted_state);
}

}  // namespace emisinv
