// The VMT record and its decoding as emisinv reads it, under vmtfile's names.
#pragma once

#include "recio/vmt_record.h"

namespace vmtfile {

using recio::decode;
using recio::VmtFields;
using recio::VmtRecord;

}  // namespace vmtfile
