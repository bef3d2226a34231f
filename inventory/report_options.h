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

// The page's name in the run's directory.
inline constexpr const char* kRunPage = "report.html";

// Writes the page of the finished run in `dir` to DIR/report.html, as
// inventory report does; 0 when written, else 1 after a line on standard
// error.
int write_report_page(const std::string& dir);

// 0 with `options` filled; 2 after a usage line (a wrong command line); -1
// after --help was shown (the command then ends with 0).
int parse_report_options(Args args, ReportOptions& options);

}  // namespace inventory
