// inventory region: the built-in region as a region file (--print), and
// the check of a region file (--check).
#include <cstdio>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "inventory/commands.h"
#include "region/region_file.h"

namespace inventory {
namespace {

const char* const kRegionHelp =
    "inventory region - the region's tables as a file REGION\n"
    "\n"
    "Usage:\n"
    "  inventory region --print          the built-in region as a region file\n"
    "  inventory region --check [FILE]   checks a region file (default REGION)\n"
    "\n"
    "netinv and emisinv take their region (factor zones, counties, states, labels,\n"
    "emission-factor areas and files, the counted travel, where the grid begins)\n"
    "from a file REGION in the working directory, or use the built-in one when\n"
    "there is none. --print writes the built-in region to standard output: the\n"
    "starting point of a new region. --check lists every problem of FILE as\n"
    "FILE:LINE: what is wrong, on standard error; a good file gets one line that\n"
    "counts its tables. docs/inputs.md describes the file field by field.\n"
    "\n"
    "Exit status: 0 done (the file is good); 1 the file has problems or cannot\n"
    "be read; 2 a wrong command line.\n";

enum class Action { none, print, check };

// Problems go to standard error, one line each, and the summary goes to standard output only when
// there are none, so a script can tell the outcomes apart by the status or by the stream.
int check_file(const std::string& path) {
  const region::Parsed parsed = region::read_region_file(path);
  for (const region::Problem& p : parsed.problems)
    std::fprintf(stderr, "%s\n", region::problem_line(path, p).c_str());
  if (!parsed.problems.empty()) return 1;
  std::printf("%s\n", region::summary(path, parsed.region).c_str());
  return 0;
}

}  // namespace

int region_command(Args args) {
  command_line::Options options(
      {[](const std::string& word) { return "unknown option '" + word + "'"; },
       [](const std::string& word) { return "one file only ('" + word + "')"; }});
  options.help();
  Action action = Action::none;
  // Counted apart from action, which keeps just the last option given: with both --print and
  // --check it would look like a plain --check, while the count of 2 is refused below. With
  // neither option the count stays 0 and is refused by the same test.
  int actions = 0;
  options.flag("--print", [&] {
    action = Action::print;
    ++actions;
  });
  options.flag("--check", [&] {
    action = Action::check;
    ++actions;
  });
  std::vector<std::string> file;
  options.words(file, 1);
  // Reading ends in an exception both for a wrong command line and for a request for help. Help
  // that was asked for is a success, so its text goes to standard output with status 0.
  try {
    options.read(args);
  } catch (const command_line::Misuse& m) {
    return usage("region", m.problem);
  } catch (const command_line::HelpWanted&) {
    std::fputs(kRegionHelp, stdout);
    return 0;
  }
  // This has to follow read(), since the flag callbacks that set action and actions run from
  // there.
  if (actions != 1) return usage("region", "give one of --print and --check");
  if (action == Action::print) {
    if (!file.empty()) return usage("region", "--print takes no file");
    const std::string text = region::print(region::builtin());
    // fwrite may leave the text in stdio's buffer, so the flush is part of the test: without it a
    // full disk or a closed pipe could go unseen and the command would return 0 for a cut region
    // file.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      std::fprintf(stderr, "inventory region: standard output cannot be written\n");
      return 1;
    }
    return 0;
  }
  return check_file(file.empty() ? std::string(region::kRegionFile) : file[0]);
}

}  // namespace inventory
