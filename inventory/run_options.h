// The command line of inventory run.
#pragma once

#include <optional>
#include <string>

#include "inventory/commands.h"

namespace inventory {

struct RunOptions {
  std::string dir = ".";
  std::string cards = "TRNPLN.IN";    // netinv's first answer
  std::string vmt = "region.vmt";     // netinv's second answer, emisinv's first
  std::string report = "REPORT.PRT";  // emisinv's second answer
  bool replace = false;
  bool html = false;    // --html: also the run's page, report.html
  bool strict = false;  // a problem line in the listing or the report fails the run
};

// The run record's name in the run's directory.
inline constexpr const char* kRunRecord = "run.json";

// Reads the options; an exit status when the command ends here (0 after the
// help, 2 after a one-line complaint on standard error).
std::optional<int> read_run_options(Args args, RunOptions& options);

}  // namespace inventory
