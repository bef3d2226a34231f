/*
 * Turns the report command's arguments into a ReportOptions, or into a status that ends the
 * command. The options are declared first, then read in one pass that throws on misuse or a
 * request for help. Defaults are filled in last, because the page's path depends on the directory.
 */
#include "inventory/report_options.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.h"

namespace inventory {

const char* const kReportHelp =
    "inventory report - one self-contained HTML page of a finished run\n"
    "\n"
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
  command_line::Options options(
      {[](const std::string& word) { return "unknown option '" + word + "'"; },
       [](const std::string&) { return std::string("more than one directory given"); }});
  options.help();
  options.texts({{"-o", &o.page}, {"--baseline", &o.baseline}});
  std::vector<std::string> dir;
  // A single bare word is accepted; a second one is misuse and gets the directory message above.
  options.words(dir, 1);
  try {
    options.read(args);
  } catch (const command_line::Misuse& m) {
    return usage("report", m.problem);
  } catch (const command_line::HelpWanted&) {
    std::fputs(kReportHelp, stdout);
    return -1;
  }
  if (!dir.empty()) o.dir = dir[0];
  // Must follow the line that sets the directory: DIR runs/a gives runs/a/report.html, and no DIR
  // gives ./report.html. A path given with -o is kept as typed, not placed under DIR, and an empty
  // one counts as not given.
  if (o.page.empty()) o.page = (std::filesystem::path(o.dir) / kRunPage).string();
  return 0;
}

}  // namespace inventory
