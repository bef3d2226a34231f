#include "inventory/report_options.h"

#include <cstdio>
#include <filesystem>

namespace inventory {

const char* const kReportHelp =
    "Usage:\n"
    "  inventory report [DIR] [-o OUT.html] [--baseline DIR2]\n"
    "\n"
    "Reads the finished run in DIR (default: the current directory): its run.json,\n"
    "its inputs and its VMT file, and writes one self-contained HTML page of it:\n"
    "the run and its steps, the problems, the county and state tables, the day by\n"
    "hour and class, the links and the grid. Every figure is computed again by the\n"
    "programs' own code; an input that changed since the run is named at the top\n"
    "of the page and on standard error.\n"
    "\n"
    "  -o OUT.html       the page (default DIR/report.html; one there is replaced)\n"
    "  --baseline DIR2   a finished run of the same region to compare with: the\n"
    "                    changes by county and class, by hour and by cell, and the\n"
    "                    inputs whose digests differ\n"
    "\n"
    "Exit status: 0 the page is written (also for a failed or interrupted run,\n"
    "which the page shows); 1 it could not be written; 2 a wrong command line or\n"
    "no such directory.\n";

int parse_report_options(Args args, ReportOptions& o) {
  bool have_dir = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kReportHelp, stdout);
      return -1;
    }
    std::string* value = a == "-o" ? &o.page : a == "--baseline" ? &o.baseline : nullptr;
    if (value) {
      if (i + 1 == args.size() || args[i + 1].empty())
        return usage("report", std::string(a) + " needs a value");
      *value = std::string(args[++i]);
      continue;
    }
    if (a.starts_with("-") && a.size() > 1)
      return usage("report", "unknown option '" + std::string(a) + "'");
    if (have_dir) return usage("report", "more than one directory given");
    o.dir = std::string(a);
    have_dir = true;
  }
  if (o.page.empty()) o.page = (std::filesystem::path(o.dir) / kRunPage).string();
  return 0;
}

}  // namespace inventory
