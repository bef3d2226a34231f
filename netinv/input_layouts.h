// The layouts of netinv's input records, parsed once; the fuzz targets read
// arbitrary files under the same constants.
#pragma once

#include "recio/layout.h"

namespace netinv {

extern const recio::RecordLayout kVehfactRecord;  // VEHFACT
extern const recio::RecordLayout kOffnetRecord;   // OFFNET
extern const recio::RecordLayout kHourRecord;     // MHOURPCT.FAC
extern const recio::RecordLayout kZfactRecord;    // ZFACT
extern const recio::RecordLayout kColumnOne;      // control cards: the look at column 1
extern const recio::RecordLayout kNodeCard;       // control cards: a node card
extern const recio::RecordLayout kLinkRecord;     // control cards: a link record
extern const recio::RecordLayout kNameReply;      // a file name typed at a prompt

}  // namespace netinv
