/*
 * Builds the plan of a run and gathers what would keep it from starting. plan_run works in two
 * rounds: the first settles directory, programs, names and region and compares inputs with outputs
 * by name; the second looks at the files themselves, and only when the first found no problem.
 * Planning reads the disk but changes nothing. remove_outputs does the deleting, and relies on the
 * directory and output names that plan_run has put into the plan.
 */
#include "inventory/run_plan.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "region/region_file.h"

namespace inventory {

namespace fs = std::filesystem;

namespace {

struct FixedInput {
  const char* name;
  const char* role;
};

// The files the programs open under names of their own.
constexpr FixedInput kFixedInputs[] = {
    {"VEHFACT", "netinv's vehicle factors"},     {"OFFNET", "netinv's off-network totals"},
    {"MHOURPCT.FAC", "netinv's hourly factors"}, {"ZFACT", "netinv's zonal factors"},
    {"seasonal", "emisinv's seasonal factors"},
};

// An area's page label without its blanks and closing ';' ("PHILA.; " is
// PHILA.).
std::string area_name(const region::Label& label) {
  std::string name(region::view(label));
  while (!name.empty() && (name.back() == ' ' || name.back() == ';')) name.pop_back();
  // For an empty name find_first_not_of gives npos; min turns that into the size, so substr
  // returns an empty string instead of throwing.
  return name.substr(std::min(name.find_first_not_of(' '), name.size()));
}

// The region of the run: REGION in DIR when there is one (its problems as
// the programs would list them), else the built-in one.
region::Region run_region(const fs::path& dir, bool& present, std::vector<std::string>& problems) {
  const region::Parsed parsed = region::region_in_dir(dir.string(), present);
  for (const region::Problem& p : parsed.problems)
    problems.push_back(region::problem_line(region::kRegionFile, p));
  // A REGION with a problem is not used even in part: the built-in region lets the remaining
  // checks go on, while the problems pushed above keep the run from starting.
  return parsed.problems.empty() ? parsed.region : region::builtin();
}

// netinv takes 28 characters of a name, emisinv 50; the programs drop
// leading and trailing blanks and read one line per answer.
std::string name_problem(const char* what, const std::string& name, std::size_t longest) {
  const std::string named = std::string(what) + " name '" + name + "'";
  if (name.empty()) return std::string(what) + " name is empty";
  if (name.size() > longest)
    return named + " is longer than " + std::to_string(longest) + " characters";
  // The name is joined to DIR later, where a slash or a dot name could lead elsewhere.
  if (name.find('/') != std::string::npos || name == "." || name == "..")
    return named + " is not a plain file name in DIR";
  // A line feed would split one answer into two. The cast keeps bytes from 0x80 up, negative where
  // char is signed, from passing as control characters.
  if (std::any_of(name.begin(), name.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
    return std::string(what) + " name holds a control character";
  if (name.front() == ' ' || name.back() == ' ')
    return named + " begins or ends with a blank, which the programs drop";
  return "";
}

// A run.json that an interrupted run wrote: a small regular file whose
// result says so.
bool is_interrupted_record(const fs::path& path) {
  std::error_code error;
  const fs::file_status s = fs::symlink_status(path, error);
  // symlink_status does not follow links, so a link never qualifies. The limit of 1,048,576 bytes
  // is tested before the file is read whole into memory.
  if (!fs::is_regular_file(s) || fs::file_size(path, error) > (1u << 20) || error) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions off, text that is not JSON gives a discarded value, which is no object and so
  // no interrupted record.
  const auto j = nlohmann::json::parse(text.str(), nullptr, false);
  return j.is_object() && j.value("tool", "") == "inventory run" &&
         j.value("result", "") == "interrupted";
}

}  // namespace

std::string find_program(const std::string& name) {
  std::error_code error;
  const fs::path here = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return "";
  // For an inventory in /x/inventory, netinv is sought as /x/inventory/netinv, then as
  // /x/netinv/netinv; the first regular file this process may execute wins.
  for (const fs::path& p : {here / name, here.parent_path() / name / name})
    if (fs::is_regular_file(p, error) && ::access(p.c_str(), X_OK) == 0) return p.string();
  return "";
}

std::string in_dir(const RunPlan& plan, const std::string& name) {
  return (fs::path(plan.dir) / name).string();
}

std::vector<std::string> plan_run(const RunOptions& options, RunPlan& plan) {
  std::vector<std::string> problems;
  std::error_code error;
  // weakly_canonical accepts a path whose end does not exist, so a missing DIR still gets a path
  // and is reported by the check below.
  const fs::path dir = fs::weakly_canonical(fs::absolute(options.dir), error);
  plan.dir = dir.string();
  if (!fs::is_directory(dir, error)) problems.push_back("DIR " + options.dir + " is no directory");

  for (auto [path, name] : {std::pair{&plan.programs.netinv, "netinv"},
                            {&plan.programs.vmtfile, "vmtfile"},
                            {&plan.programs.emisinv, "emisinv"}}) {
    *path = find_program(name);
    if (path->empty())
      problems.push_back(std::string("program ") + name +
                         " not found beside inventory (nor in the build tree's " + name + "/)");
  }

  for (const std::string& p : {name_problem("the control-card", options.cards, 28),
                               name_problem("the VMT file", options.vmt, 28),
                               name_problem("the report", options.report, 50)})
    if (!p.empty()) problems.push_back(p);

  bool has_region = false;
  const region::Region r = run_region(dir, has_region, problems);
  plan.inputs = {options.cards};
  // Grows in step with plan.inputs: the same index must give a file and its role, as the
  // missing-input line pairs them.
  std::vector<std::string> roles = {"the control cards"};
  for (const FixedInput& f : kFixedInputs) {
    plan.inputs.push_back(f.name);
    roles.push_back(f.role);
  }
  for (int a = 1; a <= r.areas; ++a) {
    plan.inputs.emplace_back(r.area_file[a].view());
    roles.push_back("emisinv's emission factors of " + area_name(r.area_label[a]));
  }
  if (has_region) {
    plan.inputs.emplace_back(region::kRegionFile);
    roles.emplace_back("the region's tables");
  }
  plan.outputs = {options.vmt, kListing, options.report, kRunRecord};

  // Each output is compared with those before it, so a pair is reported once. The fixed names take
  // part: a report named INVENT.PRT meets the listing at i = 2, j = 1.
  for (std::size_t i = 0; i < plan.outputs.size(); ++i) {
    const std::string& out = plan.outputs[i];
    for (std::size_t j = 0; j < i; ++j)
      if (plan.outputs[j] == out) problems.push_back("two outputs are named " + out);
    if (std::find(plan.inputs.begin(), plan.inputs.end(), out) != plan.inputs.end())
      problems.push_back("output " + out + " is also an input of the run");
  }
  if (!problems.empty()) return problems;

  for (std::size_t i = 0; i < plan.inputs.size(); ++i) {
    const fs::path p = dir / plan.inputs[i];
    // exists follows links, so a dangling link counts as a missing input; for the outputs below,
    // symlink_status makes the same link count as in the way.
    if (!fs::exists(p, error))
      problems.push_back("missing input: " + plan.inputs[i] + " (" + roles[i] + ")");
    else if (!fs::is_regular_file(p, error))
      problems.push_back("input " + plan.inputs[i] + " is not a regular file");
  }
  for (const std::string& out : plan.outputs) {
    const fs::file_status s = fs::symlink_status(dir / out, error);
    if (!fs::exists(s)) continue;
    if (out == kRunRecord && is_interrupted_record(dir / out)) {
      plan.interrupted_record = true;
      continue;
    }
    // fs::remove would delete an empty directory, so one is refused even with --replace.
    if (!options.replace)
      problems.push_back("output exists: " + out + " (--replace removes it)");
    else if (fs::is_directory(s))
      problems.push_back("output " + out + " is a directory, which --replace leaves alone");
  }
  return problems;
}

std::vector<std::string> remove_outputs(const RunPlan& plan) {
  return remove_outputs(plan, plan.outputs);
}

std::vector<std::string> remove_outputs(const RunPlan& plan,
                                        const std::vector<std::string>& names) {
  std::vector<std::string> problems;
  for (const std::string& out : names) {
    std::error_code error;
    // A name that does not exist is no error to fs::remove, and a failure does not stop the
    // removal of the rest.
    fs::remove(fs::path(plan.dir) / out, error);
    if (error) problems.push_back("cannot remove " + out + ": " + error.message());
  }
  return problems;
}

}  // namespace inventory
