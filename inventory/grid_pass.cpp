/*
 * Loads the seasonal and emission-factor files into the run state, then passes once over the VMT
 * file with an observer that adds figures to the grid sums. Missing factors end the work before
 * the VMT file is opened. During the pass a bad record is listed and left out while reading goes
 * on, and the status is settled only after the pass. The run state links the steps: the loaders
 * fill it, and the pass and the observer read it.
 */
#include "inventory/grid_pass.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "emisinv/emission_factors.h"
#include "emisinv/region.h"
#include "emisinv/run_state.h"
#include "emisinv/seasonal.h"
#include "emisinv/vmt_pass.h"
#include "recio/recio.h"
#include "vmtrecord/record_rules.h"
#include "vmtrecord/vmt_record.h"

namespace inventory {
namespace {

// Listing records as lines on standard error (carriage-control blank kept).
class ErrorChannel : public recio::TextChannel {
 public:
  // The channel only takes lines, so a reader finds it at its end straight away.
  recio::Status next_record(std::string_view&) override { return recio::Status::end_of_file; }
  void put_record(std::string_view record) override {
    // Written by length, because a string_view need not end in a null character.
    std::fwrite(record.data(), 1, record.size(), stderr);
    std::fputc('\n', stderr);
  }
  std::string_view name() const override { return "standard error"; }
};

// Adds each good record's figures to its cell and hour.
class GridObserver : public emisinv::RecordObserver {
 public:
  GridObserver(const emisinv::RunState& run, bool all_states, GridSums& sums)
      : run_(run), all_states_(all_states), sums_(sums) {}

  void on_record(const vmtrecord::VmtRecord& record, unsigned faults,
                 const emisinv::RecordFigures& added) override {
    // Counted before any test, so the number in a message is the record's place in the file,
    // starting at 1, faulty records included.
    ++records_;
    if (faults != 0) return;  // listed by the pass; the run ends with 33
    // No VMT is no figures at all: an uncounted record, or no travel.
    if (!all_states_) {
      if (added.vmt != 0.0f) place(record, vmtrecord::decode(record), added);
      return;
    }
    // Decoded first here, since county and state decide which figures apply.
    const vmtrecord::VmtFields f = vmtrecord::decode(record);
    // For a counted record the pass's own figures are used, so --all-states leaves its
    // contribution unchanged.
    if (run_.region.counted(f.county, f.state)) {
      if (added.vmt != 0.0f) place(record, f, added);
      return;
    }
    // The speed test, which emisinv makes against counted VMT only, now
    // holds the record's own travel.
    if (vmtrecord::speed_faults(f.speed, f.vmt) != 0) {
      std::fprintf(stderr,
                   "  RECORD %ld: SPEED %.2f BELOW %.1f WITH VMT %.2f (COUNTED WITH "
                   "--all-states)\n",
                   records_, f.speed, vmtrecord::kLowSpeed, f.vmt);
      bad_ = true;
      return;
    }
    // The pass gave no figures for an uncounted record, so they are formed here from its fields
    // with the same seasonal and emission factors.
    const emisinv::RecordFigures fig =
        emisinv::record_figures(f, run_.seasonal, run_.factors, run_.region);
    if (fig.vmt != 0.0f) place(record, f, fig);
  }

  long records() const { return records_; }
  bool bad() const { return bad_; }

 private:
  void place(const vmtrecord::VmtRecord&, const vmtrecord::VmtFields& f,
             const emisinv::RecordFigures& fig) {
    // emisinv does not test the hour; a cell of the grid needs one.
    if (vmtrecord::outside(f.hour, 1, vmtrecord::kHours)) {
      std::fprintf(stderr, "  RECORD %ld: HOUR %d OUTSIDE 1-24\n", records_, f.hour);
      bad_ = true;
      return;
    }
    // The order must be that of Quantity. The pollutants are taken from kg[1] on, so kg[1] lands
    // in kCo and kg[3] in kNox.
    add(sums_, f.east, f.north, f.hour, f.fclass,
        {{fig.vmt, fig.hours, fig.kg[1], fig.kg[2], fig.kg[3]}});
  }

  const emisinv::RunState& run_;
  bool all_states_;
  GridSums& sums_;
  long records_ = 0;
  bool bad_ = false;
};

std::string in_dir(const std::string& dir, std::string_view name) {
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace

GridPassResult fill_grid(const std::string& dir, const std::string& vmt, bool all_states,
                         emisinv::RunState& run, GridSums& sums) {
  GridPassResult result;
  ErrorChannel errors;

  const recio::TextHandle seasonal =
      recio::open_text(in_dir(dir, emisinv::kSeasonalFile), recio::OpenMode::existing);
  // Areas are numbered from 1, so element 0 stays empty.
  recio::TextHandle factor_file[emisinv::kAreas + 1];
  emisinv::FactorFiles factor_files{};
  const region::Region& r = run.region;
  for (int a = 1; a <= r.areas; ++a) {
    factor_file[a] =
        recio::open_text(in_dir(dir, r.area_file[a].view()), recio::OpenMode::existing);
    // A borrowed pointer: the handle in factor_file must stay open until the factors are loaded.
    factor_files[a] = &*factor_file[a];
  }

  emisinv::load_seasonal(*seasonal, errors, run.seasonal, run.flags, r);
  emisinv::load_emission_factors(factor_files, run.factors, r);
  emisinv::list_missing_factors(errors, run.factors, run.flags, r);
  recio::close(seasonal);
  for (int a = 1; a <= r.areas; ++a) recio::close(factor_file[a]);
  // Tested after the listing, so the missing factors have been reported. Both record counts stay 0
  // on this return.
  if (run.flags.factor_error) {
    result.status = emisinv::kFactorErrorCode;
    return result;
  }

  GridObserver observer(run, all_states, sums);
  const recio::RecordHandle records =
      recio::open_records(in_dir(dir, vmt), recio::OpenMode::existing);
  // run.sums is the pass's own; the grid's sums are reached only through the observer.
  emisinv::run_vmt_pass(*records, run.seasonal, run.factors, run.sums, run.flags, errors, &observer,
                        r);
  recio::close(records);
  result.records = observer.records();
  // This is the count of this pass only because the sums started at zero. It is below the records
  // read when some were faulty, without VMT or outside the hours.
  result.added = sums.records;
  // Either source of bad data gives the same status. The sums then still hold the records that
  // were good.
  if (run.flags.data_error || observer.bad()) result.status = emisinv::kDataErrorCode;
  return result;
}

}  // namespace inventory
