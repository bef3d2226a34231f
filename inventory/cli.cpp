// The command line of inventory: one program, one verb per job, the verb
// picked by command_line (CLI11).
#include <array>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "inventory/commands.h"
#include "project_version.h"

namespace inventory {

namespace {

// The statuses in the last paragraph repeat the values of ExitStatus, and the verbs those of
// kCommands; nothing ties the text to either, so a change there has to be made here by hand.
constexpr const char* kHelp =
    "inventory - the network VMT and emissions inventory as batch commands\n"
    "\n"
    "Usage:\n"
    "  inventory run [DIR] ...     runs netinv, checks the VMT file, runs emisinv,\n"
    "                              and writes the run record run.json\n"
    "  inventory links [DIR] ...   every link record's fate as a table (and a map,\n"
    "                              GIS features)\n"
    "  inventory grid [DIR] ...    gridded hourly VMT and emissions (netCDF, CSV)\n"
    "  inventory region ...        the region's tables as a file REGION (--print,\n"
    "                              --check)\n"
    "  inventory report [DIR] ...  one HTML page of a finished run (and a baseline)\n"
    "  inventory COMMAND --help    the options of a command\n"
    "  inventory --help            this text\n"
    "  inventory --version         the version of the build\n"
    "\n"
    "Exit status, one table for every command: 0 done; 2 refused before any input\n"
    "is read (a wrong command line, an input missing, not a regular file or not\n"
    "to be opened, a CRS PROJ refuses, an output in the way); 1 failed while the\n"
    "inputs were read or the outputs written; 13 and 33 emisinv's (missing\n"
    "emission factors, bad data) from grid and from run's emisinv step.\n";

// The function receives the arguments after the verb, without the verb itself.
struct Command {
  std::string_view name;
  int (*run)(Args);
};

// Both the parser's names and the dispatch in run come from this table, so a new row makes a verb
// known to both.
constexpr Command kCommands[] = {
    {"run", run_command},       {"links", links_command},   {"grid", grid_command},
    {"region", region_command}, {"report", report_command},
};

// The verbs as the parser knows them: the table's own names.
constexpr auto kCommandNames = [] {
  // Sized and filled at compile time from the table, so the parser cannot accept a different set
  // of names from the one run searches.
  std::array<std::string_view, std::size(kCommands)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kCommands[i].name;
  return names;
}();

}  // namespace

// An empty command stands for the program as a whole: the message then starts "inventory:" and
// points to "inventory --help", while "grid" gives "inventory grid:" and "inventory grid --help".
int usage(std::string_view command, std::string_view problem) {
  std::string where = "inventory";
  if (!command.empty()) where += " " + std::string(command);
  // A string_view need not end in a null byte, so its length is passed along with the pointer.
  std::fprintf(stderr, "%s: %.*s (%s --help explains the options)\n", where.c_str(),
               static_cast<int>(problem.size()), problem.data(), where.c_str());
  return kRefused;
}

int run(int argc, char** argv) {
  // Skips the program name, so argc must be at least 1. The views point into argv and copy no
  // text.
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string_view verb;
  try {
    // A normal return means a verb was picked; misuse, help and version arrive as exceptions and
    // end the run here, with kRefused for misuse and 0 for the other two.
    verb = command_line::pick_command(kCommandNames, args);
  } catch (const command_line::Misuse& m) {
    return usage("", m.problem);
  } catch (const command_line::HelpWanted&) {
    std::fputs(kHelp, stdout);
    return 0;
  } catch (const command_line::VersionWanted&) {
    std::printf("inventory %s\n", PROJECT_VERSION);
    return 0;
  }
  // subspan(1) drops the verb: "grid DIR" hands the grid command just "DIR".
  for (const Command& c : kCommands)
    if (c.name == verb) return c.run(Args(args).subspan(1));
  return usage("", "unknown command '" + std::string(verb) + "'");
}

}  // namespace inventory
