// The region the emissions inventory covers: counties, states and
// emission-factor areas with their labels, the county-to-area map, the
// emission-factor file of each area and the grid that is reported.
// Tables are indexed by the codes themselves; element 0 is unused.
#pragma once

#include <array>
#include <string_view>

#include "vmtrecord/record_rules.h"

namespace emisinv {

inline constexpr int kCounties = vmtrecord::kCounties;
inline constexpr int kCountyTotal = 15;  // total row of the county tables
inline constexpr int kStates = vmtrecord::kStates;
inline constexpr int kStateTotal = 5;  // total row of the state tables
inline constexpr int kAreas = 5;
inline constexpr int kClasses = vmtrecord::kClasses;  // 1 FREEWAY, 2 ARTERIAL, 3 LOCAL
inline constexpr int kTotalSlot = 4;                  // the sum over the three classes
inline constexpr int kPollutants = 3;                 // 1 CO, 2 NMHC, 3 NOX
inline constexpr int kGridEast = vmtrecord::kGridEast;
inline constexpr int kGridNorth = vmtrecord::kGridNorth;

// Only travel in this state is counted; the excluded county is left out
// whatever its state.
inline constexpr int kCountedState = vmtrecord::kCountedState;
inline constexpr int kExcludedCounty = vmtrecord::kExcludedCounty;

inline constexpr std::array<std::string_view, kCountyTotal + 1> kCountyLabel = {
    "",         "   BUCKS", " CHESTER", "DELAWARE", "MONTGMRY", "   PHILA", "BURLGTON", "  CAMDEN",
    "GLOUCSTR", "  MERCER", "   BERKS", "CUMBLAND", "N CASTLE", "    KENT", "   CECIL", "   TOTAL"};

// Emission-factor area whose factors a county's records use.
inline constexpr std::array<int, kCounties + 1> kCountyArea = {0, 2, 2, 2, 2, 1, 3, 3,
                                                               3, 3, 3, 3, 4, 4, 5};

inline constexpr std::array<std::string_view, kStateTotal + 1> kStateLabel = {
    "", "   PENNA", "NEW JRSY", "DELAWARE", "MARYLAND", "   TOTAL"};

// Label heading an area's emission-factor pages.
inline constexpr std::array<std::string_view, kAreas + 1> kAreaLabel = {
    "", "PHILA.; ", "SUB.PA.;", "N.J.;   ", "DEL.;   ", "M.D.;   "};

inline constexpr std::array<std::string_view, kAreas + 1> kAreaFile = {
    "", "fapa96st.PHL", "fapa96st.FAC", "jersey.fac", "FAPA05ST.DEL", "FAPA05ST.MD"};

inline constexpr std::string_view kSeasonalFile = "seasonal";

}  // namespace emisinv
