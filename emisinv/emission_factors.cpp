/*
 * Loads the emission factors of each area from its own file, prints them a page per area and
 * class, and ends the run when some are missing. A factor of 0.0 is the mark of a missing one: gpm
 * starts as zeros, loading fills it, and listing or printing sets flags.factor_error for zeros
 * that are left. stop_on_factor_errors acts on that flag, so it has to come after them, when the
 * full list is written.
 */
#include "emisinv/emission_factors.h"

#include <cstdint>

#include "emisinv/input_layouts.h"

namespace emisinv {

const recio::RecordLayout kTitleRecord("A80");
const recio::RecordLayout kSkipRecord("1X");
// Speed in columns 11-14, the three factors in columns 24-33, 40-49 and 56-65.
const recio::RecordLayout kDataRecord("10X,I4,9X,F10.0,6X,F10.0,6X,F10.0");

namespace {

const recio::RecordLayout kPageHeading(
    "'1',/,1X,A8,A72,/,/,3X,'EMISSION FACTORS BY SPEED AND',' POLLUTANT',/,/,/,"
    "'   SPEED       CO         NMHC        NOX   ',/,"
    "'   (MPH)   (GM/MILE)   (GM/MILE)   (GM/MILE)',/,1X,45('-')");
const recio::RecordLayout kRow("I8,F11.2,F12.2,F12.2");
const recio::RecordLayout kMissing("' MISSING EMISSIONS FACTOR',2I10,F10.2");
const recio::RecordLayout kFactorStop("' EXECUTION TERMINATED BECAUSE OF EMISSIONS FACTOR ERRORS'");

// Reads block `fclass` of every file; false when a file ended, which ends
// the block for all five.
bool load_block(const FactorFiles& files, int fclass, EmissionFactors& factors, int areas) {
  using recio::Status;
  // The files advance together: a title from each, then a skipped record from each, then rounds of
  // one data record from each.
  for (int a = 1; a <= areas; ++a) {
    AreaTitle title;
    title.fill(' ');
    if (recio::read(*files[a], kTitleRecord, title) == Status::end_of_file) return false;
    // Stored after the end-of-file test, so a file that has ended keeps its earlier title or the
    // constructor's text. There is one title per area, and a later class block replaces it.
    factors.title[a] = title;
  }
  for (int a = 1; a <= areas; ++a)
    if (recio::read(*files[a], kSkipRecord) == Status::end_of_file) return false;
  for (;;) {
    std::int32_t last_speed = 0;
    for (int a = 1; a <= areas; ++a) {
      std::int32_t speed = 0;
      float value[kPollutants] = {0.0f, 0.0f, 0.0f};
      if (recio::read(*files[a], kDataRecord, speed, value) == Status::end_of_file) return false;
      // Guards the index into gpm: a record with another speed is read but not stored. A repeated
      // speed overwrites the earlier factors.
      if (speed >= 1 && speed <= kTopSpeed)
        for (int p = 1; p <= kPollutants; ++p) factors.gpm[speed][p][a][fclass] = value[p - 1];
      last_speed = speed;
    }
    // The last area's file alone says where a block ends.
    if (last_speed == kTopSpeed) return true;
  }
}

}  // namespace

EmissionFactors::EmissionFactors(const region::Region& r) : gpm{} {
  // An area whose file yields no title record says so on its pages.
  for (AreaTitle& t : title) t.fill(' ');
  for (int a = 1; a <= r.areas; ++a) {
    AreaTitle& t = title[a];
    t.fill(' ');
    constexpr std::string_view kNoTitle = "NO TITLE RECORD IN ";
    std::size_t at = 0;
    // The 19 characters of kNoTitle and the file name together must fit in an AreaTitle.
    for (char ch : kNoTitle) t[at++] = ch;
    for (char ch : r.area_file[a].view()) t[at++] = ch;
  }
}

void load_emission_factors(const FactorFiles& files, EmissionFactors& factors,
                           const region::Region& r) {
  // The result can be ignored: after an end of file the factors not read stay 0.0 and, from
  // kLowestTested up, are reported as missing.
  for (int c = 1; c <= kClasses; ++c) load_block(files, c, factors, r.areas);
}

namespace {

// The missing factors of one row of a page, each listed and flagged.
void list_missing_in_row(recio::TextChannel& out, const EmissionFactors& factors, std::int32_t s,
                         int a, int c, RunFlags& flags) {
  for (std::int32_t p = 1; p <= kPollutants; ++p) {
    const float f = factors.gpm[s][p][a][c];
    // A 0.0 read from a file counts as missing just like a factor that was never read.
    if (f == 0.0f) {
      flags.factor_error = true;
      recio::write(out, kMissing, s, p, f);
    }
  }
}

}  // namespace

// Gives the missing lines without the pages, in the order print_emission_factors has them. Calling
// both would write each line twice.
void list_missing_factors(recio::TextChannel& out, const EmissionFactors& factors, RunFlags& flags,
                          const region::Region& r) {
  for (int a = 1; a <= r.areas; ++a)
    for (int c = 1; c <= kClasses; ++c)
      for (std::int32_t s = kLowestTested; s <= kTopSpeed; ++s)
        list_missing_in_row(out, factors, s, a, c, flags);
}

void print_emission_factors(recio::TextChannel& out, const EmissionFactors& factors,
                            RunFlags& flags, const region::Region& r) {
  for (int a = 1; a <= r.areas; ++a) {
    for (int c = 1; c <= kClasses; ++c) {
      recio::write(out, kPageHeading, region::view(r.area_label[a]), factors.title[a]);
      for (std::int32_t s = kLowestTested; s <= kTopSpeed; ++s) {
        recio::write(out, kRow, s, factors.gpm[s][1][a][c], factors.gpm[s][2][a][c],
                     factors.gpm[s][3][a][c]);
        // Missing lines fall right under the row they belong to, inside the page's table.
        list_missing_in_row(out, factors, s, a, c, flags);
      }
    }
  }
}

void read_emission_factors(const FactorFiles& files, recio::TextChannel& out,
                           EmissionFactors& factors, RunFlags& flags, const region::Region& r) {
  load_emission_factors(files, factors, r);
  print_emission_factors(out, factors, flags, r);
}

void stop_on_factor_errors(recio::TextChannel& out, const RunFlags& flags) {
  if (!flags.factor_error) return;
  recio::write(out, kFactorStop);
  recio::stop_with_code(kFactorErrorCode);
}

}  // namespace emisinv
