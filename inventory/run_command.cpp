// inventory run: netinv, the check of the VMT file and emisinv, one after the
// other in one directory, stopping at the first step that fails; the run
// record tells what ran on which inputs and what came of it. The directory
// is locked for the run; a signal that interrupts it is passed to the step
// that runs, the outputs the run made are removed, and the run ends by it.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "inventory/commands.h"
#include "inventory/offnet_placement.h"
#include "inventory/report_options.h"
#include "inventory/run_child.h"
#include "inventory/run_digests.h"
#include "inventory/run_files.h"
#include "inventory/run_lock.h"
#include "inventory/run_options.h"
#include "inventory/run_outputs.h"
#include "inventory/run_plan.h"
#include "inventory/run_record.h"
#include "inventory/run_signals.h"
#include "inventory/run_steps.h"
#include "inventory/run_versions.h"
#include "outputs/process.h"

namespace inventory {

namespace {

namespace fs = std::filesystem;

// The run's own cleanup is done: any temporary still registered (run.json's
// own) goes too, then the run ends by the signal it was sent.
[[noreturn]] void end_by_signal(int signal) {
  outputs::remove_registered_temporaries();
  outputs::raise_default(signal);
}

int refuse(const std::vector<std::string>& problems) {
  std::fputs("inventory run: the run cannot start:\n", stderr);
  for (const std::string& p : problems) std::fprintf(stderr, "  %s\n", p.c_str());
  std::fputs("  (nothing was run or changed; inventory run --help explains the run)\n", stderr);
  if (run_signal() != 0) end_by_signal(run_signal());
  return 2;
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

std::string signal_words(int signal) {
  return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

// The outputs by the step that makes them, and the VMT file as the check
// saw it.
struct Made {
  MadeOutput vmt, listing, report;
  std::string vmt_change;  // how the VMT file changed after netinv made it
  // netinv's outputs hashed while the check and emisinv run (the VMT file
  // from the page cache, as they read it).
  std::unique_ptr<DigestBatch> netinv_digests;
};

// netinv's off-network arithmetic on the run's inputs, in this process on a
// thread beside the steps, which run as children meanwhile. The run's
// signals stay with the main flow.
class OffnetBeside {
 public:
  void start(const std::string& dir, const std::string& cards) {
    const sigset_t before = block_run_signals();
    try {
      thread_ = std::thread([this, dir, cards] { check_ = check_offnet_placement(dir, cards); });
    } catch (const std::system_error&) {
      // No thread to be had (a process limit): the check waits for it.
    }
    restore_run_signals(before);
    started_ = true;
    if (!thread_.joinable()) check_ = check_offnet_placement(dir, cards);
  }
  // Its figures are not wanted (netinv failed): it is still joined.
  void discard() { wanted_ = false; }
  // The check once it is done; nothing when it was never started or is
  // not wanted.
  std::optional<OffnetCheck> finish() {
    if (thread_.joinable()) thread_.join();
    if (!started_ || !wanted_) return std::nullopt;
    return check_;
  }
  ~OffnetBeside() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
  bool started_ = false;
  bool wanted_ = true;
  OffnetCheck check_;
};

using StepRun = Step (*)(const RunPlan&, const RunOptions&);
struct StepKind {
  const char* name;
  StepRun run;
};
constexpr StepKind kSteps[] = {
    {"netinv", run_netinv}, {"check", run_check}, {"emisinv", run_emisinv}};

// Runs the steps until one fails or a signal comes; the step that failed,
// or was running or about to start when the signal came, is failed_step.
void run_steps(const RunPlan& plan, const RunOptions& options, RunRecord& record, Made& made,
               OffnetBeside& offnet, VersionQuestions& later_versions) {
  for (const StepKind& kind : kSteps) {
    const std::string name = kind.name;
    if (run_signal() != 0) {
      record.failed_step = name;
      return;
    }
    if (name == "netinv") {
      made.vmt = watch_output(plan.dir, options.vmt);
      made.listing = watch_output(plan.dir, kListing, true);
      // Beside netinv, which reads the same inputs; of use only once netinv
      // has succeeded.
      offnet.start(plan.dir, options.cards);
    } else if (name == "check") {
      later_versions.answers();
    } else if (name == "emisinv") {
      // The file the check passed is the file emisinv is to read.
      made.vmt_change = change_between(made.vmt.made, entry_state(in_dir(plan, options.vmt)));
      if (!made.vmt_change.empty()) {
        record.failed_step = "inputs";
        record.exit_status = 1;
        return;
      }
      made.report = watch_output(plan.dir, options.report);
    }
    record.steps.push_back(kind.run(plan, options));
    Step& step = record.steps.back();
    if (name == "netinv") {
      note_made(plan.dir, made.vmt);
      note_made(plan.dir, made.listing);
      if (run_signal() == 0) {
        std::vector<DigestJob> jobs;
        jobs.emplace_back(in_dir(plan, options.vmt));
        jobs.emplace_back(in_dir(plan, kListing));
        made.netinv_digests = std::make_unique<DigestBatch>(std::move(jobs));
      }
      if (!step.ok || run_signal() != 0) offnet.discard();
    } else if (name == "emisinv") {
      note_made(plan.dir, made.report);
      made.vmt_change = change_between(made.vmt.made, entry_state(in_dir(plan, options.vmt)));
    }
    if (run_signal() != 0 && !step.ok) {
      step.message = "interrupted by " + signal_words(run_signal());
      step.exit_status = 128 + run_signal();
    }
    show_step(step);
    if (run_signal() != 0) {
      record.failed_step = name;
      return;
    }
    if (step.ok) continue;
    record.failed_step = step.name;
    record.exit_status = step.exit_status;
    show_failure(step);
    return;
  }
}

// With --strict, a run whose steps all succeeded fails at the first step
// that listed a problem line.
void judge_strictly(const RunOptions& options, RunRecord& record) {
  if (!options.strict || record.signal != 0 || !record.failed_step.empty()) return;
  for (const Step& s : record.steps) {
    const std::size_t n = problem_line_total(s.problems);
    if (n == 0) continue;
    record.failed_step = s.name;
    record.exit_status = 1;
    std::fprintf(stderr, "inventory run: failed at %s (--strict): %zu problem line%s in %s\n",
                 s.name.c_str(), n, n == 1 ? "" : "s",
                 s.name == "netinv" ? kListing : options.report.c_str());
    return;
  }
}

// The digest of an output: netinv's as hashed beside the later steps when
// the file is still the one hashed.
std::optional<FileDigest> output_digest(const RunPlan& plan, Made& made, const std::string& name) {
  const std::string path = in_dir(plan, name);
  return made.netinv_digests ? made.netinv_digests->digest_of_path(path) : digest_file(path);
}

RunFile listed(const RunPlan& plan, Made& made, const std::string& name, bool complete,
               const std::string& note = "") {
  return {name, output_digest(plan, made, name), note, complete};
}

// An output the run made, removed: after a failed netinv (the VMT file), or
// all of them when the run is interrupted.
RunFile drop(const RunPlan& plan, Made& made, const MadeOutput& out, const std::string& why) {
  RunFile f{out.name, std::nullopt, "", false};
  // A removed file's digest is of use only when the run was not interrupted.
  if (run_signal() == 0) f.digest = output_digest(plan, made, out.name);
  const std::string error = remove_made(plan.dir, out);
  f.note = error.empty() ? why + "; removed" : why + "; could not be removed: " + error;
  if (!error.empty() && !f.digest) f.digest = output_digest(plan, made, out.name);
  std::fprintf(stderr, "  %s was %s: %s\n", out.name.c_str(), why.c_str(),
               error.empty() ? "removed" : ("it could not be removed: " + error).c_str());
  return f;
}

bool exists(const RunPlan& plan, const std::string& name) {
  return entry_state(in_dir(plan, name)).exists;
}

// The outputs for the record, each with whether it is whole.
void list_outputs(const RunPlan& plan, const RunOptions& options, RunRecord& record, Made& made) {
  const auto step_of = [&](const std::string& name) -> const Step* {
    for (const Step& s : record.steps)
      if (s.name == name) return &s;
    return nullptr;
  };
  const Step* netinv = step_of("netinv");
  const Step* check = step_of("check");
  const Step* emisinv = step_of("emisinv");
  if (netinv == nullptr) return;
  const std::string not_ours = "not made by this run: it was there when its step started";

  if (record.signal != 0) {
    for (const MadeOutput* out : {&made.vmt, &made.listing, &made.report})
      if (out->made_by_run())
        record.outputs.push_back(drop(plan, made, *out, "made by the interrupted run"));
      else if (!out->name.empty() && exists(plan, out->name))
        record.outputs.push_back(listed(plan, made, out->name, false, not_ours));
    return;
  }

  if (!made.vmt.made_by_run()) {
    if (exists(plan, options.vmt))
      record.outputs.push_back(listed(plan, made, options.vmt, false, not_ours));
  } else if (!netinv->ok) {
    record.outputs.push_back(drop(plan, made, made.vmt, "made by netinv, which failed"));
  } else if (!made.vmt_change.empty()) {
    record.outputs.push_back(listed(plan, made, options.vmt, false,
                                    "changed after netinv made it (" + made.vmt_change + ")" +
                                        (emisinv ? "" : "; emisinv did not read it")));
  } else if (check != nullptr && !check->ok) {
    record.outputs.push_back(
        listed(plan, made, options.vmt, false, "failed the check; emisinv did not read it"));
  } else {
    record.outputs.push_back(listed(plan, made, options.vmt, true));
  }
  if (exists(plan, kListing))
    record.outputs.push_back(made.listing.made_by_run()
                                 ? listed(plan, made, kListing, netinv->ok)
                                 : listed(plan, made, kListing, false, not_ours));
  if (emisinv != nullptr && exists(plan, options.report)) {
    // emisinv's own stops (13, 33) end a whole report with their lines; a
    // signal or a failed write leaves it cut.
    const bool whole = emisinv->ok || emisinv->end.status == 13 || emisinv->end.status == 33;
    record.outputs.push_back(made.report.made_by_run()
                                 ? listed(plan, made, options.report, whole)
                                 : listed(plan, made, options.report, false, not_ours));
  }
}

// The inputs' digests, made while the steps ran, and the inputs looked at
// again: a run on an input that changed, or that could not be read, is no
// result.
void check_inputs_again(const RunPlan& plan, const RunOptions& options, RunRecord& record,
                        const Made& made, DigestBatch& input_digests) {
  const std::vector<std::string> unread = note_input_digests(input_digests.finish(), record.inputs);
  for (const std::string& problem : unread)
    std::fprintf(stderr, "inventory run: %s\n", problem.c_str());
  const bool same = check_inputs(plan.dir, record.inputs) && unread.empty();
  for (const TakenInput& in : record.inputs)
    if (!in.change.empty())
      std::fprintf(stderr, "inventory run: %s changed during the run (%s)\n", in.name.c_str(),
                   in.change.c_str());
  if (!made.vmt_change.empty())
    std::fprintf(stderr, "inventory run: %s changed during the run (%s after netinv made it)\n",
                 options.vmt.c_str(), made.vmt_change.c_str());
  // A step that failed on a changed input failed on no input the record
  // names: the change is the run's failure.
  if ((!same || !made.vmt_change.empty()) && record.signal == 0) {
    record.failed_step = "inputs";
    record.exit_status = 1;
  }
}

}  // namespace

int run_command(Args args) {
  RunOptions options;
  if (const auto status = read_run_options(args, options)) return *status;
  if (!start_sha256()) {
    std::fputs("inventory run: out of memory (the SHA-256 library cannot start)\n", stderr);
    return 1;
  }

  RunRecord record;
  record.started = utc_now();
  const auto start = std::chrono::steady_clock::now();
  record.command = {"inventory", "run"};
  for (const std::string_view a : args) record.command.emplace_back(a);
  record.options = options;

  if (!catch_run_signals())
    return refuse(
        {std::string("cannot catch the signals that interrupt a run: ") + std::strerror(errno)});
  if (const std::string held = lock_run_directory(options.dir); !held.empty())
    return refuse({held});
  RunPlan plan;
  std::vector<std::string> problems = plan_run(options, plan);
  if (!problems.empty()) return refuse(problems);
  record.dir = plan.dir;
  std::vector<DigestJob> input_jobs;
  problems = take_inputs(plan.dir, plan.inputs, record.inputs, input_jobs);
  if (!problems.empty()) return refuse(problems);
  if (options.replace)
    problems = remove_outputs(plan);
  else if (plan.interrupted_record)
    problems = remove_outputs(plan, {kRunRecord});
  if (!problems.empty()) return refuse(problems);
  // Hashed as they were opened, while netinv runs; joined before any end.
  DigestBatch input_digests(std::move(input_jobs));
  // Each program answers before its step starts: netinv alone, the other
  // two while netinv runs.
  record.versions.emplace_back(
      plan.programs.netinv,
      VersionQuestions({{plan.programs.netinv, "netinv"}}, plan.dir).answers()[0]);
  VersionQuestions later_versions(
      {{plan.programs.vmtfile, "vmtfile"}, {plan.programs.emisinv, "emisinv"}}, plan.dir);
  Made made;
  OffnetBeside offnet;
  run_steps(plan, options, record, made, offnet, later_versions);
  record.offnet = offnet.finish();
  record.versions.emplace_back(plan.programs.vmtfile, later_versions.answers()[0]);
  record.versions.emplace_back(plan.programs.emisinv, later_versions.answers()[1]);
  record.signal = run_signal();
  if (record.signal != 0) {
    // The outputs go: their digests are of no use.
    if (made.netinv_digests) made.netinv_digests->stop();
    // A hung-up terminal or a closed pipe must not end the run before its
    // outputs are removed and its record is written.
    ::signal(SIGPIPE, SIG_IGN);
    record.exit_status = 128 + record.signal;
    std::fprintf(stderr, "inventory run: interrupted by %s at %s\n",
                 signal_words(record.signal).c_str(), record.failed_step.c_str());
  }
  judge_strictly(options, record);
  list_outputs(plan, options, record, made);
  check_inputs_again(plan, options, record, made, input_digests);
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
    if (exists(plan, f.name)) files += " " + f.name;
  if (failure.empty()) files += std::string(" ") + kRunRecord;
  const char* result = record.signal != 0        ? "interrupted"
                       : record.exit_status == 0 ? "done"
                                                 : "failed";
  std::printf("%s; in %s:%s\n", result, plan.dir.c_str(), files.c_str());
  std::fflush(stdout);
  std::fflush(stderr);
  // A signal that came once every step had ended interrupted nothing the
  // record does not show as done; the caller still learns of it.
  if (run_signal() != 0) end_by_signal(run_signal());
  return record.exit_status;
}

}  // namespace inventory
