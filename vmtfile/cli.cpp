// The command line of vmtfile.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "commands.h"
#include "project_version.h"

namespace vmtfile {

namespace {

constexpr const char* kHelp =
    "vmtfile - look inside the VMT file that netinv writes and emisinv reads\n"
    "\n"
    "The VMT file holds one binary record per piece of travel: grid cell, county,\n"
    "state, functional class, area type, VMT, speed and hour. vmtfile turns it into\n"
    "text and pictures and checks it.\n"
    "\n"
    "Usage:\n"
    "  vmtfile csv FILE [-o OUT]       one CSV row per record, with a header row:\n"
    "                                  record,east,north,county,state,class,area,\n"
    "                                  vmt,speed,hour (to OUT, else standard output)\n"
    "  vmtfile check FILE              reports the file mark, the number of records,\n"
    "                                  the end mark (missing when the run that wrote\n"
    "                                  the file was killed), records of a wrong length\n"
    "                                  and values emisinv would reject; a file without\n"
    "                                  records (left by a netinv that stopped early)\n"
    "                                  is a finding too; exit status 0 only when the\n"
    "                                  file is complete and clean\n"
    "  vmtfile summary FILE [-o OUT]   VMT, vehicle-hours and average speed by county\n"
    "                                  and functional class, and by hour of the day\n"
    "  vmtfile map FILE -o OUT.svg [--hour H] [--what vmt|speed]\n"
    "                                  a picture of the 33 x 41 grid, each cell\n"
    "                                  coloured by its daily VMT (or, with --hour, one\n"
    "                                  hour's) or by its average speed; open OUT.svg\n"
    "                                  in a web browser\n"
    "  vmtfile --help                  this text\n"
    "  vmtfile --version               the version of the build\n"
    "\n"
    "Examples:\n"
    "  vmtfile check region.vmt\n"
    "  vmtfile csv region.vmt -o region.csv\n"
    "  vmtfile map region.vmt -o morning.svg --hour 8\n"
    "\n"
    "Values are decoded exactly as emisinv decodes them. summary and map show the VMT\n"
    "as the file holds it, before emisinv's seasonal factors and its choice of state 2\n"
    "without county 10. Average speed is VMT divided by vehicle-hours (VMT / speed of\n"
    "each record with a speed above 0).\n"
    "\n"
    "Exit status: 0 done (check: the file is complete and every record in range);\n"
    "1 the file is not clean (check) or could not be read or written; 2 a wrong\n"
    "command line.\n";

int usage(const std::string& problem) {
  std::fprintf(stderr, "vmtfile: %s (vmtfile --help explains the commands)\n", problem.c_str());
  return 2;
}

bool is_help(std::string_view a) { return a == "--help" || a == "-h" || a == "help"; }

// A whole number from 1 to 24, nothing else.
bool parse_hour(std::string_view text, int& hour) {
  if (text.empty() || text.size() > 2) return false;
  int v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > 24) return false;
  hour = v;
  return true;
}

}  // namespace

int run(int argc, char** argv) {
  if (argc < 2) return usage("no command given");
  const std::string_view command = argv[1];
  if (is_help(command)) {
    std::fputs(kHelp, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (command == "--version") {
    std::printf("vmtfile %s\n", PROJECT_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const bool takes_output = command == "csv" || command == "summary" || command == "map";
  const bool is_map = command == "map";
  if (!takes_output && command != "check")
    return usage("unknown command '" + std::string(command) + "'");

  Options options;
  bool have_input = false;
  bool have_output = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool has_value = i + 1 < argc;
    if (is_help(a) && a != "help") {
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (a == "-o" && takes_output) {
      if (!has_value || argv[i + 1][0] == '\0') return usage("-o needs a file name");
      options.output = argv[++i];
      have_output = true;
    } else if (a == "--hour" && is_map) {
      if (!has_value || !parse_hour(argv[i + 1], options.hour))
        return usage("--hour needs an hour from 1 to 24");
      ++i;
    } else if (a == "--what" && is_map) {
      const std::string_view what = has_value ? argv[i + 1] : "";
      if (what == "vmt")
        options.what = Measure::vmt;
      else if (what == "speed")
        options.what = Measure::speed;
      else
        return usage("--what needs vmt or speed");
      ++i;
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option '" + std::string(a) + "' for " + std::string(command));
    } else if (!have_input) {
      options.input = argv[i];
      have_input = true;
    } else {
      return usage("only one FILE may be given");
    }
  }
  if (!have_input || options.input.empty()) return usage(std::string(command) + " needs a FILE");
  if (is_map && !have_output) return usage("map needs -o OUT.svg");

  if (command == "csv") return run_csv(options);
  if (command == "check") return run_check(options);
  if (command == "summary") return run_summary(options);
  return run_map(options);
}

}  // namespace vmtfile
