// The layouts of emisinv's input records, parsed once; the fuzz targets read
// arbitrary files under the same constants.
#pragma once

#include "recio/layout.h"

namespace emisinv {

extern const recio::RecordLayout kSeasonalRecord;  // "seasonal"
extern const recio::RecordLayout kTitleRecord;     // emission-factor files: a block's title
extern const recio::RecordLayout kSkipRecord;      // emission-factor files: the record after it
extern const recio::RecordLayout kDataRecord;      // emission-factor files: a speed's factors
extern const recio::RecordLayout kReply;           // a file name typed at a prompt

}  // namespace emisinv
