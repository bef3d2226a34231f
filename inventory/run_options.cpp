/*
 * Turns the arguments of `inventory run` into a RunOptions, or into an exit status when the run is
 * not to go on. The accepted flags, names and the single DIR are first declared to a
 * command_line::Options, and one read then goes through the arguments. Misuse and a request for
 * help leave that read as exceptions, which are turned into return values here.
 */
#include "inventory/run_options.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.h"

namespace inventory {

namespace {

// Adjacent literals join into one string, so each line needs its own \n. The defaults, name
// lengths and exit statuses are only described here: nothing in this function sets or checks them,
// so a change to one of them elsewhere has to be repeated in this text by hand.
constexpr const char* kRunHelp =
    "inventory run - netinv, a check of the VMT file and emisinv as one batch job\n"
    "\n"
    "Usage:\n"
    "  inventory run [DIR] [--cards NAME] [--vmt NAME] [--report NAME] [--replace]\n"
    "                [--strict] [--html]\n"
    "\n"
    "In DIR (default: the working directory) runs netinv, answering its questions\n"
    "with the control-card file and the VMT file; then vmtfile check on the VMT\n"
    "file; then emisinv, answering with the VMT file and the report. The programs\n"
    "are taken from inventory's own directory (or its build tree).\n"
    "\n"
    "Options:\n"
    "  --cards NAME    the control-card file (default TRNPLN.IN)\n"
    "  --vmt NAME      the VMT file to make (default region.vmt)\n"
    "  --report NAME   emisinv's printed output (default REPORT.PRT)\n"
    "  --replace       remove this run's outputs (the VMT file, INVENT.PRT, the\n"
    "                  report, run.json) before it starts; never an input\n"
    "  --html          after run.json, the run's page report.html (inventory\n"
    "                  report), also when a step failed\n"
    "  --strict        fail the run (status 1) when INVENT.PRT or the report holds a\n"
    "                  problem line (run.json counts them by kind in any case)\n"
    "  --help          this text\n"
    "\n"
    "Names are plain file names in DIR: at most 28 characters for the control\n"
    "cards and the VMT file (netinv reads 28), 50 for the report.\n"
    "\n"
    "Before anything is run, every input must exist as a regular file (the\n"
    "control cards, VEHFACT, OFFNET, MHOURPCT.FAC, ZFACT, seasonal, fapa96st.PHL,\n"
    "fapa96st.FAC, jersey.fac, FAPA05ST.DEL, FAPA05ST.MD) and no output may exist\n"
    "(without --replace; the run.json of an interrupted run is no obstacle). A run\n"
    "locks DIR (flock on the directory, released when the run ends however it\n"
    "ends): a second run in DIR meanwhile cannot start. The run stops at the first\n"
    "step that fails and shows why; a VMT file made by its own netinv that failed is\n"
    "removed. The inputs are looked at again at the end, the VMT file also before\n"
    "emisinv: a file that changed during the run fails it (failed step \"inputs\").\n"
    "run.json records the build, the start time, every input and output with its\n"
    "size and SHA-256 (and whether the output is complete), and each step with its\n"
    "answers, status, time and figures.\n"
    "\n"
    "SIGINT (Ctrl-C), SIGTERM or SIGHUP goes on to the step that runs; when it has\n"
    "ended, the outputs the run made are removed, run.json says \"interrupted\" with\n"
    "the signal, and the run ends by that signal.\n"
    "\n"
    "Exit status: 0 every step done; 2 the run cannot start (a wrong command\n"
    "line, a missing input or one that is no regular file, an existing output,\n"
    "another run in DIR); 1 an input changed during the run; otherwise the status\n"
    "of the step that failed: netinv 1; the check 1; emisinv 1, 13 or 33. An\n"
    "interrupted run ends by its signal (a shell shows 128 + N).\n";

}  // namespace

// An empty optional means go on with `options`; a value is the status to end with, and 0 is such a
// value (help was shown), so callers must test has_value() and not the number. After a status,
// `options` may be partly filled.
std::optional<int> read_run_options(Args args, RunOptions& options) {
  // The two functions word the problems: the first for an unknown option, the second for a word
  // too many.
  command_line::Options o(
      {[](const std::string& word) { return "unknown option '" + word + "'"; },
       [](const std::string&) { return std::string("only one DIR may be given"); }});
  o.help();
  // The callbacks hold `options` by reference and `o` is local, so they do not outlive it.
  o.flag("--replace", [&options] { options.replace = true; });
  o.flag("--html", [&options] { options.html = true; });
  o.flag("--strict", [&options] { options.strict = true; });
  // An empty name is taken here and refused where the run looks for it.
  o.texts({{"--cards", &options.cards}, {"--vmt", &options.vmt}, {"--report", &options.report}},
          "a file name", command_line::Options::Empty::taken);
  // A vector tells no DIR (empty, the default stays) from a DIR given as "" (one empty word,
  // refused below).
  std::vector<std::string> dir;
  o.words(dir, 1);
  try {
    // Everything must be declared before this call.
    o.read(args);
  } catch (const command_line::Misuse& m) {
    return usage("run", m.problem);
  } catch (const command_line::HelpWanted&) {
    std::fputs(kRunHelp, stdout);
    // Help that could not be written, as on a full disk, ends with 1: stdout is buffered, so the
    // failure may show only at the flush.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!dir.empty()) options.dir = dir[0];
  // Tested after the assignment, so it catches an empty word as well as an empty value already in
  // `options`.
  if (options.dir.empty()) return usage("run", "DIR is empty");
  return std::nullopt;
}

}  // namespace inventory
