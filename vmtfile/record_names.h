// The VMT record and its decoding as emisinv reads it, under vmtfile's names.
#pragma once

#include "vmtrecord/vmt_record.h"

namespace vmtfile {

using vmtrecord::decode;
using vmtrecord::VmtFields;
using vmtrecord::VmtRecord;

}  // namespace vmtfile
