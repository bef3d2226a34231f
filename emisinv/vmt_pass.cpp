#include "emisinv/vmt_pass.h"

#include <cstdint>
#include <cstring>

#include "emisinv/block_pass.h"
#include "emisinv/pass_tables.h"
#include "recio/cpu.h"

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
  const float vmt = t.region.counted(f.county, f.state) ? f.vmt : 0.0f;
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

// The pass over one record; inlined into the pass loop, which is built
// twice: without an observer it has no trace of one.
template <bool kObserved>
[[gnu::always_inline]] inline void add_one(const VmtRecord& record, LastCodes& last,
                                           const Tables& t) {
  if (!last.known || record.pcodes != last.pcodes) last = codes_of(record.pcodes, t.region);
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
  const RecordFigures fig =
      record_figures(last.county, c, vmt, speed, t.seasonal, t.factors, t.region);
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

}  // namespace

void add_each(const unsigned char* first, int from, int to, LastCodes& last, const Tables& t) {
  for (int i = from; i < to; ++i) {
    const VmtRecord record = vmtrecord::take_framed(first + i * vmtrecord::kFramedBytes);
    if (t.observer)
      add_one<true>(record, last, t);
    else
      add_one<false>(record, last, t);
  }
}

void add_record(const VmtRecord& record, const SeasonalFactors& seasonal,
                const EmissionFactors& factors, Sums& sums, RunFlags& flags,
                recio::TextChannel& out, RecordObserver* observer, const region::Region& r) {
  LastCodes last;
  const Tables t{seasonal, factors, sums, flags, out, observer, r};
  if (observer)
    add_one<true>(record, last, t);
  else
    add_one<false>(record, last, t);
}

void run_vmt_pass(recio::RecordFile& vmt, const SeasonalFactors& seasonal,
                  const EmissionFactors& factors, Sums& sums, RunFlags& flags,
                  recio::TextChannel& out, RecordObserver* observer, const region::Region& r) {
  const Tables t{seasonal, factors, sums, flags, out, observer, r};
  LastCodes last;
  if (block_pass_applies(sums, r.counted_state)) {
    if (observer)
      run_blocks(vmt, t, pass_block_observed);
    else if (recio::kernel() == recio::Kernel::avx2)
      run_blocks(vmt, t, pass_block_avx2);
    else
      run_blocks(vmt, t, pass_block_base);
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
