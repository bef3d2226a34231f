#include "inventory/run_options.h"

#include <cstdio>

namespace inventory {

namespace {

constexpr const char* kRunHelp =
    "inventory run - netinv, a check of the VMT file and emisinv as one batch job\n"
    "\n"
    "Usage:\n"
    "  inventory run [DIR] [--cards NAME] [--vmt NAME] [--report NAME] [--replace]\n"
    "                [--html]\n"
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
    "  --help          this text\n"
    "\n"
    "Names are plain file names in DIR: at most 28 characters for the control\n"
    "cards and the VMT file (netinv reads 28), 50 for the report.\n"
    "\n"
    "Before anything is run, every input must exist (the control cards, VEHFACT,\n"
    "OFFNET, MHOURPCT.FAC, ZFACT, seasonal, fapa96st.PHL, fapa96st.FAC,\n"
    "jersey.fac, FAPA05ST.DEL, FAPA05ST.MD) and no output may exist (without\n"
    "--replace). The run stops at the first step that fails and shows why; a VMT\n"
    "file made by a netinv that failed is removed. run.json records the build,\n"
    "the start time, every input and output with its size and SHA-256, and each\n"
    "step with its answers, status, time and figures.\n"
    "\n"
    "Exit status: 0 every step done; 2 the run cannot start (a wrong command\n"
    "line, a missing input, an existing output); otherwise the status of the step\n"
    "that failed: netinv 1; the check 1; emisinv 1, 13 or 33.\n";

bool needs_value(std::string_view a) { return a == "--cards" || a == "--vmt" || a == "--report"; }

}  // namespace

std::optional<int> read_run_options(Args args, RunOptions& options) {
  bool have_dir = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kRunHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (a == "--replace") {
      options.replace = true;
    } else if (a == "--html") {
      options.html = true;
    } else if (needs_value(a)) {
      if (i + 1 == args.size()) return usage("run", std::string(a) + " needs a file name");
      const std::string value(args[++i]);
      (a == "--cards" ? options.cards : a == "--vmt" ? options.vmt : options.report) = value;
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("run", "unknown option '" + std::string(a) + "'");
    } else if (!have_dir) {
      options.dir = a;
      have_dir = true;
    } else {
      return usage("run", "only one DIR may be given");
    }
  }
  if (options.dir.empty()) return usage("run", "DIR is empty");
  return std::nullopt;
}

}  // namespace inventory
