// The run record run.json: what ran, on which inputs, with which build and
// when, and what came of it; written whole or not at all.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "inventory/offnet_placement.h"
#include "inventory/run_digest.h"
#include "inventory/run_files.h"
#include "inventory/run_steps.h"

namespace inventory {

// An output of the run with its digest; `note` says what became of one
// that is not a result, `complete` whether it is whole (false when the step
// that wrote it failed midway, or it was removed).
struct RunFile {
  std::string name;
  std::optional<FileDigest> digest;
  std::string note;
  bool complete = false;
};

struct RunRecord {
  std::string started;  // UTC, ISO 8601
  std::vector<std::string> command;
  RunOptions options;
  std::string dir;
  std::vector<TakenInput> inputs;
  std::vector<std::pair<std::string, std::string>> versions;  // program, its --version
  std::vector<Step> steps;
  std::vector<RunFile> outputs;
  std::optional<OffnetCheck> offnet;  // once netinv succeeded
  std::string failed_step;            // empty when every step succeeded
  int signal = 0;                     // the signal that interrupted the run, 0 when none did
  int exit_status = 0;
  double seconds = 0;
};

// The present time as UTC in ISO 8601, to the second.
std::string utc_now();

nlohmann::ordered_json record_json(const RunRecord& record);

// Writes the record under a temporary name in `dir` and renames it to
// run.json; an empty string, or why it failed (no run.json is left then).
std::string write_record(const std::string& dir, const nlohmann::ordered_json& record);

}  // namespace inventory
