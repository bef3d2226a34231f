/*
 * Fills one Region from constant tables on the first call of builtin() and gives later callers a
 * reference to the same read-only object. Label and file texts come from the arrays in
 * builtin_region.h, the numbers from tables inside make_builtin(). The county, state and area
 * tables are indexed by code with an unused element 0, so the counts must be set before the loops
 * that run up to them.
 */
#include "region/builtin_region.h"

#include <cstddef>

namespace region {
namespace {

// Copies exactly eight characters, so the text must hold at least eight; the constants carry their
// own padding blanks for this.
Label label(std::string_view text) {
  Label l{};
  for (std::size_t i = 0; i < l.size(); ++i) l[i] = text[i];
  return l;
}

FileName file_name(std::string_view text) {
  FileName f;
  for (std::size_t i = 0; i < text.size(); ++i) f.text[i] = text[i];
  f.length = static_cast<int>(text.size());
  return f;
}

Region make_builtin() {
  Region r;
  r.zones = 72;
  r.counties = 14;
  r.states = 4;
  r.areas = 5;
  // Factor zones by range: first, last, county.
  constexpr int kZoneRanges[][3] = {{1, 12, 5},  {13, 18, 3}, {19, 29, 2}, {30, 39, 4},
                                    {40, 51, 1}, {52, 57, 9}, {58, 62, 6}, {63, 67, 7},
                                    {68, 71, 8}, {72, 72, 10}};
  for (const auto& z : kZoneRanges)
    for (int zone = z[0]; zone <= z[1]; ++zone) r.zoncty[zone] = static_cast<std::int16_t>(z[2]);

  struct County {
    int state, area;
    float offspd;
    int offat;  // 0: no off-network tables
  };
  constexpr County kCounties[kMaxCounties + 1] = {
      {0, 0, 0.0f, 0},  {1, 2, 17.7f, 4}, {1, 2, 24.1f, 5}, {1, 2, 14.1f, 4}, {1, 2, 13.9f, 4},
      {1, 1, 10.7f, 3}, {2, 3, 21.0f, 5}, {2, 3, 14.5f, 4}, {2, 3, 22.4f, 5}, {2, 3, 18.6f, 4},
      {2, 3, 24.1f, 5}, {1, 3, 0.0f, 5},  {3, 4, 0.0f, 5},  {3, 4, 0.0f, 0},  {4, 5, 0.0f, 0},
  };
  for (int c = 1; c <= r.counties; ++c) {
    const County& k = kCounties[c];
    r.ctyst[c] = k.state;
    r.county_area[c] = k.area;
    r.county_label[c] = label(kBuiltinCountyLabels[c]);
    // Counties 13 and 14 have offat 0. Skipping them also keeps c inside has_offnet, offspd and
    // offat, which end at 12.
    if (k.offat != 0) {
      r.has_offnet[c] = true;
      r.offspd[c] = k.offspd;
      r.offat[c] = k.offat;
    }
  }
  for (int s = 1; s <= r.states; ++s) r.state_label[s] = label(kBuiltinStateLabels[s]);

  // The two labels of an area differ: the pages' and the title page's.
  struct Area {
    std::string_view label, title_label;
  };
  constexpr Area kAreas[] = {{"", ""},
                             {"PHILA.; ", "PHILA. ;"},
                             {"SUB.PA.;", "SUB.PA.;"},
                             {"N.J.;   ", "N.J.   ;"},
                             {"DEL.;   ", "DEL.   ;"},
                             {"M.D.;   ", "M.D.   ;"}};
  for (int a = 1; a <= r.areas; ++a) {
    r.area_file[a] = file_name(kBuiltinAreaFiles[a]);
    r.area_label[a] = label(kAreas[a].label);
    r.area_title_label[a] = label(kAreas[a].title_label);
  }
  r.counted_state = 2;
  r.excluded_county = 10;
  // East index 1 begins 390 km east, north index 1 4295 km north.
  r.grid_west_km = 390;
  // Both are multiples of 5, so the cell offsets divide exactly: 390 / 5 - 1 = 77 and 4295 / 5 - 1
  // = 858.
  r.grid_south_km = 4295;
  return r;
}

}  // namespace

const Region& builtin() {
  static const Region r = make_builtin();
  return r;
}

}  // namespace region
