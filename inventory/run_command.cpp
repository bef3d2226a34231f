// inventory run: netinv, the check of the VMT file and emisinv, one after the
// other in one directory, stopping at the first step that fails; the run
// record tells what ran on which inputs and what came of it.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "inventory/commands.h"
#include "inventory/report_options.h"
#include "inventory/run_child.h"
#include "inventory/run_options.h"
#include "inventory/run_plan.h"
#include "inventory/run_record.h"
#include "inventory/run_steps.h"

namespace inventory {

namespace {

namespace fs = std::filesystem;

int refuse(const std::vector<std::string>& problems) {
  std::fputs("inventory run: the run cannot start:\n", stderr);
  for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
  std::fputs("  (nothing was run or changed; inventory run --help explains the run)\n", stderr);
  return 2;
}

// The first line a program answers --version with, if it names itself.
std::string program_version(const std::string& program, const std::string& name,
                            const std::string& dir) {
  const ChildEnd end = run_child(program, {"--version"}, "", dir);
  const std::string line = end.out.substr(0, end.out.find('\n'));
  return end.status == 0 && line.rfind(name + " ", 0) == 0 ? line.substr(name.size() + 1) : "";
}

void show_step(const Step& s) {
  const std::string status = s.end.signal != 0   ? "signal " + std::to_string(s.end.signal)
                             : s.end.status >= 0 ? "status " + std::to_string(s.end.status)
                                                 : "not started";
  std::printf("%-8s %-10s %7.2f s  %s\n", s.name.c_str(), status.c_str(), s.end.seconds,
              s.ok ? s.figure.c_str() : "failed");
  std::fflush(stdout);
}

void show_failure(const Step& s) {
  std::fprintf(stderr, "inventory run: failed at %s: %s\n", s.name.c_str(), s.message.c_str());
  for (const std::string& line : s.reasons) std::fprintf(stderr, "  %s\n", line.c_str());
  if (s.reasons_left_off > 0) std::fprintf(stderr, "  (and %zu more lines)\n", s.reasons_left_off);
}

// A VMT file made by a netinv that failed is no result: its digest goes to
// the record and the file goes.
RunFile drop_failed_vmt(const RunPlan& plan, const std::string& vmt) {
  RunFile f{vmt, digest_file(in_dir(plan, vmt)), ""};
  std::error_code error;
  fs::remove(in_dir(plan, vmt), error);
  f.note = error ? "made by netinv, which failed; could not be removed: " + error.message()
                 : "made by netinv, which failed; removed";
  std::fprintf(stderr, "  %s was made by netinv, which failed: %s\n", vmt.c_str(),
               error ? ("it could not be removed: " + error.message()).c_str() : "removed");
  return f;
}

}  // namespace

int run_command(Args args) {
  RunOptions options;
  if (const auto status = read_run_options(args, options)) return *status;

  RunRecord record;
  record.started = utc_now();
  const auto start = std::chrono::steady_clock::now();
  record.command = {"inventory", "run"};
  for (const std::string_view a : args) record.command.emplace_back(a);
  record.options = options;

  RunPlan plan;
  std::vector<std::string> problems = plan_run(options, plan);
  if (!problems.empty()) return refuse(problems);
  record.dir = plan.dir;
  for (const std::string& name : plan.inputs) {
    RunFile f{name, digest_file(in_dir(plan, name)), ""};
    if (!f.digest) problems.push_back("input " + name + " cannot be read");
    record.inputs.push_back(f);
  }
  if (!problems.empty()) return refuse(problems);
  if (options.replace) {
    problems = remove_outputs(plan);
    if (!problems.empty()) return refuse(problems);
  }
  for (const auto& [program, name] : {std::pair{plan.programs.netinv, "netinv"},
                                      {plan.programs.vmtfile, "vmtfile"},
                                      {plan.programs.emisinv, "emisinv"}})
    record.versions.emplace_back(program, program_version(program, name, plan.dir));

  for (Step (*run_step)(const RunPlan&, const RunOptions&) : {run_netinv, run_check, run_emisinv}) {
    record.steps.push_back(run_step(plan, options));
    const Step& step = record.steps.back();
    show_step(step);
    if (step.ok) continue;
    record.failed_step = step.name;
    record.exit_status = step.exit_status;
    show_failure(step);
    if (step.name == "netinv" && fs::exists(fs::symlink_status(in_dir(plan, options.vmt))))
      record.outputs.push_back(drop_failed_vmt(plan, options.vmt));
    break;
  }

  const bool vmt_dropped = !record.outputs.empty();
  for (const std::string& name : {options.vmt, std::string(kListing), options.report}) {
    if ((name == options.vmt && vmt_dropped) || !fs::exists(fs::symlink_status(in_dir(plan, name))))
      continue;
    RunFile f{name, digest_file(in_dir(plan, name)), ""};
    if (name == options.vmt && record.failed_step == "check")
      f.note = "failed the check; emisinv did not read it";
    record.outputs.push_back(f);
  }
  if (options.html) record.outputs.push_back({kRunPage, std::nullopt, "written after run.json"});
  record.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const std::string failure = write_record(plan.dir, record_json(record));
  if (!failure.empty()) {
    std::fprintf(stderr, "inventory run: the run record cannot be written: %s\n", failure.c_str());
    if (record.exit_status == 0) record.exit_status = 1;
  }
  if (options.html && failure.empty() && write_report_page(plan.dir) != 0 &&
      record.exit_status == 0)
    record.exit_status = 1;
  std::string files;
  for (const RunFile& f : record.outputs)
    if (fs::exists(fs::symlink_status(in_dir(plan, f.name)))) files += " " + f.name;
  if (failure.empty()) files += std::string(" ") + kRunRecord;
  std::printf("%s; in %s:%s\n", record.exit_status == 0 ? "done" : "failed", plan.dir.c_str(),
              files.c_str());
  return record.exit_status;
}

}  // namespace inventory
