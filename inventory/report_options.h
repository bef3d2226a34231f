// The command line of inventory report.
#pragma once

#include <string>

#include "inventory/commands.h"

namespace inventory {

struct ReportOptions {
  std::string dir = ".";  // the finished run's directory
  std::string page;       // -o; default report.html in dir
  std::string baseline;   // --baseline DIR2; none when empty
};

extern const char* const kReportHelp;

// 0 with `options` filled; 2 after a usage line (a wrong command line); -1
// after --help was shown (the command then ends with 0).
int parse_report_options(Args args, ReportOptions& options);

}  // namespace inventory
