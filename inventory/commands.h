// The commands of inventory. Each takes the arguments after its name and
// returns the exit status: 0 done, 1 failed, 2 a wrong command line (others
// as the command's help says).
#pragma once

#include <span>
#include <string_view>

namespace inventory {

using Args = std::span<const std::string_view>;

int run_command(Args args);     // inventory run: the chain as a batch job
int links_command(Args args);   // inventory links: every link's fate
int grid_command(Args args);    // inventory grid: gridded hourly emissions
int region_command(Args args);  // inventory region: the region file
// inventory report: a finished run as one HTML page
int report_command(Args args);

// The command line: picks the command and runs it.
int run(int argc, char** argv);

// A one-line message on standard error that points to --help; returns 2.
int usage(std::string_view command, std::string_view problem);

}  // namespace inventory
