// The VMT record as emisinv reads it, under vmtfile's names: the record,
// its decoding and the range tests all come from the VMT record module.
#pragma once

#include "vmtrecord/record_rules.h"
#include "vmtrecord/vmt_record.h"

namespace vmtfile {

using vmtrecord::record_from_bytes;

using vmtrecord::Fault;
using enum vmtrecord::Fault;

inline constexpr int kEast = vmtrecord::kGridEast;
inline constexpr int kNorth = vmtrecord::kGridNorth;
using vmtrecord::kClasses;
using vmtrecord::kCounties;
using vmtrecord::kHours;
using vmtrecord::kStates;

using vmtrecord::counted_vmt;
using vmtrecord::range_faults;

}  // namespace vmtfile
