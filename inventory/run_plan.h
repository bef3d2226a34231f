// What a run needs before it starts: the three programs, valid names, every
// input present and no output in the way.
#pragma once

#include <string>
#include <vector>

#include "inventory/run_options.h"

namespace inventory {

struct Programs {
  std::string netinv, vmtfile, emisinv;
};

struct RunPlan {
  std::string dir;                   // absolute
  std::vector<std::string> inputs;   // names in DIR, the control cards first
  std::vector<std::string> outputs;  // the VMT file, INVENT.PRT, the report, the run record
  Programs programs;
  bool interrupted_record = false;  // run.json is the record of an interrupted run
};

inline constexpr const char* kListing = "INVENT.PRT";

// The plan of a run, and every problem that keeps it from starting (one
// line each; none when it may start). Touches nothing. The record of an
// interrupted run is not in the way: that run removed its outputs.
std::vector<std::string> plan_run(const RunOptions& options, RunPlan& plan);

// A program of the chain beside inventory: in the same directory (an
// installed set), or in its own folder of the build tree. Empty if neither.
std::string find_program(const std::string& name);

// Removes the outputs that exist (--replace), or those named; a problem
// line for each that could not be removed.
std::vector<std::string> remove_outputs(const RunPlan& plan);
std::vector<std::string> remove_outputs(const RunPlan& plan, const std::vector<std::string>& names);

// The path of a name in the run's directory.
std::string in_dir(const RunPlan& plan, const std::string& name);

}  // namespace inventory
