#include "emisinv/vmt_pass.h"

#include <immintrin.h>

#include <algorithm>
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

struct FactorsByRow;

struct Tables {
  const SeasonalFactors& seasonal;
  const EmissionFactors& factors;
  Sums& sums;
  RunFlags& flags;
  recio::TextChannel& out;
  RecordObserver* observer;
  const FactorsByRow* by_row = nullptr;  // for the pass a block at a time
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

[[gnu::always_inline]] inline std::int16_t int16_at(const unsigned char* b) {
  std::int16_t v;
  std::memcpy(&v, b, sizeof v);
  return v;
}
[[gnu::always_inline]] inline std::int32_t int32_at(const unsigned char* b) {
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

[[gnu::always_inline]] inline std::uint16_t uint16_at(const unsigned char* b) {
  std::uint16_t v;
  std::memcpy(&v, b, sizeof v);
  return v;
}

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

// The PGRID, PCODES and PSPED fields of eight records from `r` on, in
// 16-bit lanes: sixteen bytes of each record (its twelve, its length bytes
// and two bytes of the next record, which must be there), the eight taken
// apart as a table of words turned on its side.
using Short8 = std::int16_t __attribute__((vector_size(16)));
using UShort8 = std::uint16_t __attribute__((vector_size(16)));
using UInt4 = std::uint32_t __attribute__((vector_size(16)));
using ULong2 = std::uint64_t __attribute__((vector_size(16)));

struct Fields8 {
  UShort8 pgrid, pcodes, psped;
  UInt4 pvmt[2];  // of records 0-3 and 4-7
};

// Lanes of two vectors interleaved: the low or the high halves of each.
[[gnu::always_inline]] inline UShort8 lo_words(UShort8 a, UShort8 b) {
  return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
[[gnu::always_inline]] inline UShort8 hi_words(UShort8 a, UShort8 b) {
  return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
[[gnu::always_inline]] inline UInt4 lo_pairs(UInt4 a, UInt4 b) {
  return __builtin_shufflevector(a, b, 0, 4, 1, 5);
}
[[gnu::always_inline]] inline UInt4 hi_pairs(UInt4 a, UInt4 b) {
  return __builtin_shufflevector(a, b, 2, 6, 3, 7);
}
[[gnu::always_inline]] inline ULong2 lo_quads(ULong2 a, ULong2 b) {
  return __builtin_shufflevector(a, b, 0, 2);
}
[[gnu::always_inline]] inline ULong2 hi_quads(ULong2 a, ULong2 b) {
  return __builtin_shufflevector(a, b, 1, 3);
}

[[gnu::always_inline]] inline void fields8(const unsigned char* r, Fields8& f) {
  UShort8 a[8];
  for (int i = 0; i < 8; ++i) std::memcpy(&a[i], r + i * kFramed, sizeof a[i]);
  UInt4 head[4], tail[4];  // words 0-3 and 4-7 of two records, interleaved
  for (int i = 0; i < 4; ++i) {
    head[i] = reinterpret_cast<UInt4>(lo_words(a[2 * i], a[2 * i + 1]));
    tail[i] = reinterpret_cast<UInt4>(hi_words(a[2 * i], a[2 * i + 1]));
  }
  const auto h03 = reinterpret_cast<ULong2>(lo_pairs(head[0], head[1]));
  const auto h47 = reinterpret_cast<ULong2>(lo_pairs(head[2], head[3]));
  const auto t03 = reinterpret_cast<ULong2>(lo_pairs(tail[0], tail[1]));
  const auto t47 = reinterpret_cast<ULong2>(lo_pairs(tail[2], tail[3]));
  f.pgrid = reinterpret_cast<UShort8>(lo_quads(h03, h47));
  f.pcodes = reinterpret_cast<UShort8>(hi_quads(h03, h47));
  f.psped = reinterpret_cast<UShort8>(lo_quads(t03, t47));
  // PVMT: its low and high words side by side, then interleaved.
  const auto v03 = reinterpret_cast<ULong2>(hi_pairs(head[0], head[1]));
  const auto v47 = reinterpret_cast<ULong2>(hi_pairs(head[2], head[3]));
  const auto vmt_low = reinterpret_cast<UShort8>(lo_quads(v03, v47));
  const auto vmt_high = reinterpret_cast<UShort8>(hi_quads(v03, v47));
  f.pvmt[0] = reinterpret_cast<UInt4>(lo_words(vmt_low, vmt_high));
  f.pvmt[1] = reinterpret_cast<UInt4>(hi_words(vmt_low, vmt_high));
}

// Whether any lane of a comparison holds.
[[gnu::always_inline]] inline bool any(const Short8& mask) {
  std::uint64_t half[2];
  std::memcpy(half, &mask, sizeof half);
  return (half[0] | half[1]) != 0;
}

// The codes of the first and the last cell of the grid: a code between
// them is of a cell when its north index is 1-41.
constexpr int kLowestGridCode = 100 + 1;
constexpr int kHighestGridCode = 100 * kGridEast + kGridNorth;

// The tests of the uncounted records below, sixteen a step with AVX2:
// records 0-7 in the low halves of the vectors, 8-15 in the high halves,
// taken apart as fields8 does. Stops before the first sixteen not all of
// the run or not followed by one more record; returns the records tested
// and sets `bad` when one of them fails a test.
using UShort16 = std::uint16_t __attribute__((vector_size(32)));
using Short16 = std::int16_t __attribute__((vector_size(32)));

[[gnu::target("avx2")]] inline int test_uncounted16(const unsigned char* r, int most,
                                                    std::uint16_t code, bool& bad) {
  Short16 fails{};
  int k = 0;
  for (; k + 17 <= most; k += 16, r += 16 * kFramed) {
    __m256i a[8];
    for (int i = 0; i < 8; ++i)
      a[i] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(r + (i + 8) * kFramed),
                                 reinterpret_cast<const __m128i*>(r + i * kFramed));
    __m256i head[4], tail[4];
    for (int i = 0; i < 4; ++i) {
      head[i] = _mm256_unpacklo_epi16(a[2 * i], a[2 * i + 1]);
      tail[i] = _mm256_unpackhi_epi16(a[2 * i], a[2 * i + 1]);
    }
    const __m256i h03 = _mm256_unpacklo_epi32(head[0], head[1]);
    const __m256i h47 = _mm256_unpacklo_epi32(head[2], head[3]);
    const __m256i t03 = _mm256_unpacklo_epi32(tail[0], tail[1]);
    const __m256i t47 = _mm256_unpacklo_epi32(tail[2], tail[3]);
    const __m256i other = _mm256_xor_si256(_mm256_unpackhi_epi64(h03, h47),
                                           _mm256_set1_epi16(static_cast<short>(code)));
    if (!_mm256_testz_si256(other, other)) break;
    const auto pgrid = reinterpret_cast<UShort16>(_mm256_unpacklo_epi64(h03, h47));
    const auto psped = reinterpret_cast<Short16>(_mm256_unpacklo_epi64(t03, t47));
    const UShort16 north = pgrid - pgrid / 100 * 100;
    fails |= (pgrid - kLowestGridCode > kHighestGridCode - kLowestGridCode) |
             (north - 1 > kGridNorth - 1) | (psped > kHighPsped);
  }
  const auto f = reinterpret_cast<__m256i>(fails);
  bad = !_mm256_testz_si256(f, f);
  return k;
}

// The tests of a run of uncounted records from `r` on, at most `most`
// records: those on the grid code and the speed limit, which hold for every
// record. Sixteen records a step with AVX2, eight, then four, then one.
// Returns the records of the run; `fails` is 1 when one of them fails a
// test.
template <bool kWide>
[[gnu::always_inline]] inline int test_uncounted(const unsigned char* r, int most,
                                                 std::int16_t pcodes, unsigned& fails) {
  const auto code = static_cast<std::uint16_t>(pcodes);
  unsigned outside = 0;
  int fastest = kHighPsped;
  int k = 0;
  bool bad16 = false;
  if constexpr (kWide) {
    k = test_uncounted16(r, most, code, bad16);
    r += k * kFramed;
  }
  const auto test = [&](const unsigned char* at) {
    outside |= kOutsideGrid[uint16_at(at)];
    fastest = std::max(fastest, int{int16_at(at + 8)});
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
  outside = static_cast<unsigned>(any(bad) || bad16);
  for (; k + 4 <= most; k += 4, r += 4 * kFramed) {
    if (((uint16_at(r + 2) ^ code) | (uint16_at(r + kFramed + 2) ^ code) |
         (uint16_at(r + 2 * kFramed + 2) ^ code) | (uint16_at(r + 3 * kFramed + 2) ^ code)) != 0)
      break;
    test(r);
    test(r + kFramed);
    test(r + 2 * kFramed);
    test(r + 3 * kFramed);
  }
  for (; k < most && uint16_at(r + 2) == code; ++k, r += kFramed) test(r);
  fails = outside | static_cast<unsigned>(fastest > kHighPsped);
  return k;
}

// Four lanes of single and of double precision, for sums taken side by
// side: each lane takes its own additions in its own order.
using Float4 = float __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));

// By reference: a vector of doubles returned by value would change the
// calling convention with the vector width.
template <class V>
void load(V& v, const void* from) {
  std::memcpy(&v, from, sizeof v);
}
Float4 load4(const float* from) {
  Float4 v;
  load(v, from);
  return v;
}
template <class V>
void store(void* to, const V& v) {
  std::memcpy(to, &v, sizeof v);
}

// The emission factors of each area and class by speed row, the three
// pollutants side by side after a lane of 0.0: a record's kilograms are
// one product and one quotient of four lanes.
struct FactorsByRow {
  Float4 gpm[kAreas + 1][kClasses + 1][kTopSpeed + 1];
};

void load_factors_by_row(FactorsByRow& by_row, const EmissionFactors& factors) {
  for (int a = 1; a <= kAreas; ++a)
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
    run.pgrid[i] = int16_at(at);
    run.pvmt[i] = int32_at(at + 4);
    run.psped[i] = int16_at(at + 8);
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
    if (((uint16_at(r + 2) ^ code) | (uint16_at(r + kFramed + 2) ^ code) |
         (uint16_at(r + 2 * kFramed + 2) ^ code) | (uint16_at(r + 3 * kFramed + 2) ^ code)) != 0)
      break;
    for (int j = 0; j < 4; ++j) take(r + j * kFramed, k + j);
  }
  for (; k < most && uint16_at(r + 2) == code; ++k, r += kFramed) take(r, k);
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
// Four floats as doubles, exactly: with AVX one instruction, where the
// generic conversion takes two halves.
[[gnu::target("avx2")]] inline void to_double_avx(Double4& d, const Float4& f) {
  d = reinterpret_cast<Double4>(_mm256_cvtps_pd(reinterpret_cast<__m128>(f)));
}
template <bool kWide>
[[gnu::always_inline]] inline void to_double(Double4& d, const Float4& f) {
  if constexpr (kWide)
    to_double_avx(d, f);
  else
    d = __builtin_convertvector(f, Double4);
}

template <bool kOneCell, bool kMayBeNone, bool kWide>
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
    Double4 travel_fig, kg_fig;
    to_double<kWide>(travel_fig, fig_travel);
    to_double<kWide>(kg_fig, fig_kg);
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
template <bool kObserved, bool kWide = false>
[[gnu::always_inline]] inline void pass_block(const unsigned char* first, int n, LastCodes& last,
                                              const Tables& t) {
  CountedRun run;
  for (int from = 0, to; from < n; from = to) {
    const std::int16_t pcodes = int16_at(first + from * kFramed + 3);
    if (!last.known || pcodes != last.pcodes) last = codes_of(pcodes);
    unsigned faults = last.faults;
    to = from;
    if (last.counted) {
      to = from + take_counted(first + from * kFramed + 1, n - from, pcodes, run);
      bool other_cell = false, any_zero = false;
      faults |= grid_fails(run, to - from, other_cell) | speed_fails(run, to - from, any_zero);
      if (faults == 0) {
        const int m = to - from;
        const int county = last.county, c = last.fclass;
        const Float4* gpm = t.by_row->gpm[kCountyArea[county]][c];
        const bool may_be_none = run_figures(run, m, any_zero, t.seasonal.factor[county][c]);
        if constexpr (kObserved)
          for (int i = 0; i < m; ++i)
            t.observer->on_record(vmtrecord::record_from_bytes(first + (from + i) * kFramed + 1), 0,
                                  added_figures(run, i, gpm));
        if (other_cell && may_be_none)
          add_run<false, true, kWide>(run, m, county, c, gpm, t.sums);
        else if (other_cell)
          add_run<false, false, kWide>(run, m, county, c, gpm, t.sums);
        else if (may_be_none)
          add_run<true, true, kWide>(run, m, county, c, gpm, t.sums);
        else
          add_run<true, false, kWide>(run, m, county, c, gpm, t.sums);
        continue;
      }
    } else {
      unsigned fails = 0;
      to = from + test_uncounted<kWide>(first + from * kFramed + 1, n - from, pcodes, fails);
      faults |= fails;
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

// The pass without an observer, built for the base instruction set and
// for AVX2, whose wider vectors take the figure loops and the sums of a run
// eight floats and four doubles a step: the same operations, so the same
// bits. Never with FMA, which would round a product and a sum as one.
using BlockPass = void (*)(const unsigned char*, int, LastCodes&, const Tables&);

void pass_block_base(const unsigned char* first, int n, LastCodes& last, const Tables& t) {
  pass_block<false>(first, n, last, t);
}

[[gnu::target("avx2")]] void pass_block_avx2(const unsigned char* first, int n, LastCodes& last,
                                             const Tables& t) {
  pass_block<false, true>(first, n, last, t);
}

void pass_block_observed(const unsigned char* first, int n, LastCodes& last, const Tables& t) {
  pass_block<true>(first, n, last, t);
}

// Whether this machine takes the AVX2 pass. A build with
// EMISINV_BASE_PASS (the tests of the base pass) never does.
bool avx2_pass() {
#ifdef EMISINV_BASE_PASS
  return false;
#else
  return __builtin_cpu_supports("avx2");
#endif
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

void run_blocks(recio::RecordFile& vmt, const Tables& tables, BlockPass pass_block) {
  static_assert(kFramed == 14 && kBlock <= 255 * 255);
  FactorsByRow by_row;
  load_factors_by_row(by_row, tables.factors);
  Tables t = tables;
  t.by_row = &by_row;
  LastCodes last;
  while (true) {
    const unsigned char* first = nullptr;
    const std::size_t n = vmt.read_buffered(vmtrecord::kVmtRecordBytes, kBlock, first);
    if (n > 0) {
      pass_block(first, static_cast<int>(n), last, t);
      continue;
    }
    // A record across the end of the buffer, the first of the file or one
    // framed otherwise: read on its own.
    VmtRecord record;
    if (vmtrecord::read(vmt, record) != recio::Status::ok) break;
    unsigned char framed[kFramed];
    framed[0] = framed[kFramed - 1] = static_cast<unsigned char>(vmtrecord::kVmtRecordBytes);
    std::memcpy(framed + 1, &record, sizeof record);
    pass_block(framed, 1, last, t);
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
      run_blocks(vmt, t, pass_block_observed);
    else
      run_blocks(vmt, t, avx2_pass() ? pass_block_avx2 : pass_block_base);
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
  recio::stop_with_code(kDataErrorCode);
}

}  // namespace emisinv
