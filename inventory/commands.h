// The commands of inventory. Each takes the arguments after its name and
// returns its exit status, one table for every command (below).
#pragma once

#include <span>
#include <string_view>

#include "emisinv/run_flags.h"

namespace inventory {

using Args = std::span<const std::string_view>;

// The exit statuses of every command. Refused is for what is decided before
// any byte of an input is read: the command line, an input missing or that
// cannot be opened (or is no regular file), a CRS PROJ refuses, an output
// that may not be written (it names an input, two outputs one file, an
// existing output of run); then nothing is read or made. Whatever is found
// while the inputs are read, or the outputs written, is Failed, or
// emisinv's own return codes (grid, and run's emisinv step).
enum ExitStatus : int {
  kDone = 0,
  kFailed = 1,
  kRefused = 2,
  kFactorsMissing = emisinv::kFactorErrorCode,  // 13
  kBadData = emisinv::kDataErrorCode,           // 33
};

int run_command(Args args);     // inventory run: the chain as a batch job
int links_command(Args args);   // inventory links: every link's fate
int grid_command(Args args);    // inventory grid: gridded hourly emissions
int region_command(Args args);  // inventory region: the region file
// inventory report: a finished run as one HTML page
int report_command(Args args);

// The command line: picks the command and runs it.
int run(int argc, char** argv);

// A one-line message on standard error that points to --help; returns
// kRefused.
int usage(std::string_view command, std::string_view problem);

}  // namespace inventory
