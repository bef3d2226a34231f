// The three steps of a run: each program as a child in the run's directory,
// what it answered, whether it succeeded and its key figures.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "inventory/problem_lines.h"
#include "inventory/run_child.h"
#include "inventory/run_options.h"
#include "inventory/run_plan.h"

namespace inventory {

struct Step {
  std::string name;                    // netinv, check, emisinv
  std::string program;                 // the path run
  std::vector<std::string> arguments;  // its command line after the program
  std::vector<std::string> answers;    // its console answers, one line each
  ChildEnd end;
  bool ok = false;
  int exit_status = 0;               // inventory's status when the step failed
  std::string message;               // why it failed
  std::vector<std::string> reasons;  // the lines that give the reason
  std::size_t reasons_left_off = 0;  // lines beyond those shown
  nlohmann::ordered_json figures = nlohmann::ordered_json::object();
  std::string figure;  // the figures in a few words, for the console
  // The problem lines of the file the program lists them in (netinv's
  // listing, emisinv's report), by kind.
  std::vector<ProblemCount> problems;
};

Step run_netinv(const RunPlan& plan, const RunOptions& options);
Step run_check(const RunPlan& plan, const RunOptions& options);
Step run_emisinv(const RunPlan& plan, const RunOptions& options);

}  // namespace inventory
