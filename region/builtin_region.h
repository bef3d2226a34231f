// The built-in region's labels and files as constants, from which
// builtin() is made; the companions that label the built-in region's rows
// take them from here too.
#pragma once

#include <array>
#include <string_view>

#include "region/region.h"

namespace region {

// Counties 1 to 14, then the label of the county tables' total row.
inline constexpr std::array<std::string_view, kMaxCounties + 2> kBuiltinCountyLabels = {
    "",         "   BUCKS", " CHESTER", "DELAWARE", "MONTGMRY", "   PHILA", "BURLGTON", "  CAMDEN",
    "GLOUCSTR", "  MERCER", "   BERKS", "CUMBLAND", "N CASTLE", "    KENT", "   CECIL", "   TOTAL"};
// States 1 to 4, then the total row's label.
inline constexpr std::array<std::string_view, kMaxStates + 2> kBuiltinStateLabels = {
    "", "   PENNA", "NEW JRSY", "DELAWARE", "MARYLAND", "   TOTAL"};
inline constexpr std::array<std::string_view, kMaxAreas + 1> kBuiltinAreaFiles = {
    "", "fapa96st.PHL", "fapa96st.FAC", "jersey.fac", "FAPA05ST.DEL", "FAPA05ST.MD"};

}  // namespace region
