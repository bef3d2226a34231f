#include "netinv/builtin_tables.h"

namespace netinv {

const std::int16_t ZONCTY[kFactorZones + 1] = {
    0,  5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  // zones 1 to 12
    3,  3, 3, 3, 3, 3,                       // zones 13 to 18
    2,  2, 2, 2, 2, 2, 2, 2, 2, 2, 2,        // zones 19 to 29
    4,  4, 4, 4, 4, 4, 4, 4, 4, 4,           // zones 30 to 39
    1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,     // zones 40 to 51
    9,  9, 9, 9, 9, 9,                       // zones 52 to 57
    6,  6, 6, 6, 6,                          // zones 58 to 62
    7,  7, 7, 7, 7,                          // zones 63 to 67
    8,  8, 8, 8,                             // zones 68 to 71
    10,                                      // zone 72
};

const int CTYST[kCountyCodes + 1] = {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 3, 3, 4};

const float OFFSPD[kOffNetCounties + 1] = {0.0f,  17.7f, 24.1f, 14.1f, 13.9f, 10.7f, 21.0f,
                                           14.5f, 22.4f, 18.6f, 24.1f, 0.0f,  0.0f};

const int OFFAT[kOffNetCounties + 1] = {0, 4, 5, 4, 4, 3, 5, 4, 5, 4, 5, 5, 5};

}  // namespace netinv
