// The console dialogue and the file set-up: the two names asked for, the
// seven files tested and opened in their order.
#pragma once

#include "recio/files.h"
#include "recio/record_file.h"
#include "region/run_region.h"

namespace netinv {

struct RunFiles {
  recio::TextHandle cards;    // the control-card file
  recio::RecordHandle vmt;    // the VMT link-segment file, created new
  recio::TextHandle listing;  // INVENT.PRT, created anew
  recio::TextHandle vehfact;
  recio::TextHandle offnet;
  recio::TextHandle zfact;
  recio::TextHandle hourpct;  // MHOURPCT.FAC
  region::RunRegion region;   // REGION's tables, or the built-in region's
};

// Asks for the control-card and output file names (a blank name is asked
// for again) and opens the files. End of input at a prompt: the plain stop
// (status 0). A missing control-card or factor file, or an output file that
// exists already: its message and the stop with status 1, leaving the files
// created so far. So is an output name that names INVENT.PRT, whose
// re-creation would delete the VMT file. REGION is looked for once both
// names are answered: a bad one is refused with its lines and status 1
// before any file is created.
RunFiles set_up_files();

}  // namespace netinv
