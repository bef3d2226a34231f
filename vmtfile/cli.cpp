// The command line of vmtfile.
#include <cctype>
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
    "text and pictures, checks it and compares two of them.\n"
    "\n"
    "Usage:\n"
    "  vmtfile csv FILE [-o OUT]       one CSV row per record, with a header row:\n"
    "                                  record,east,north,county,state,class,area,\n"
    "                                  vmt,speed,hour (to OUT, else standard output)\n"
    "  vmtfile check FILE [--format text|json]\n"
    "                                  reports the file mark, the number of records,\n"
    "                                  the end mark (missing when the run that wrote\n"
    "                                  the file was killed), records of a wrong length\n"
    "                                  and values emisinv would reject; a file without\n"
    "                                  records (left by a netinv that stopped early)\n"
    "                                  is a finding too; exit status 0 only when the\n"
    "                                  file is complete and clean. json: one document\n"
    "                                  whose \"findings\" list gives each finding's\n"
    "                                  kind, record number, byte and message\n"
    "  vmtfile summary FILE [-o OUT] [--format text|csv|json]\n"
    "                                  VMT, vehicle-hours and average speed by county\n"
    "                                  and functional class, and by hour of the day\n"
    "  vmtfile map FILE -o OUT.svg [--hour H] [--what vmt|speed]\n"
    "              [--scale linear|log|quantile] [--extent full|data]\n"
    "                                  a picture of the 33 x 41 grid, each cell\n"
    "                                  coloured by its daily VMT (or, with --hour, one\n"
    "                                  hour's) or by its average speed, with lines\n"
    "                                  between cells whose main county (the county\n"
    "                                  with the most VMT there) differs; open OUT.svg\n"
    "                                  in a web browser. --scale quantile (the\n"
    "                                  default) gives each colour step the same\n"
    "                                  number of cells, log spaces them by ratios,\n"
    "                                  linear by equal amounts; --extent data shows\n"
    "                                  only the cells with travel and a margin of 2\n"
    "  vmtfile map --diff A B -o OUT.svg [the options of map]\n"
    "                                  the change from A to B by cell (B - A) on a\n"
    "                                  blue-grey-red scale centred on 0\n"
    "  vmtfile diff A B [-o OUT] [--format text|csv]\n"
    "                                  compares two scenarios by county and class, by\n"
    "                                  hour and by cell: the VMT, vehicle-hours and\n"
    "                                  average speed of A and B, the change (B - A)\n"
    "                                  and the change in per cent (empty where A is\n"
    "                                  0), and the totals. text lists the cells that\n"
    "                                  changed; csv is a long table of every row:\n"
    "                                  table,county,class,hour,east,north,measure,\n"
    "                                  a,b,change,change_percent\n"
    "  vmtfile --help                  this text\n"
    "  vmtfile --version               the version of the build\n"
    "\n"
    "Examples:\n"
    "  vmtfile check region.vmt\n"
    "  vmtfile csv region.vmt -o region.csv\n"
    "  vmtfile summary region.vmt --format json -o summary.json\n"
    "  vmtfile map region.vmt -o morning.svg --hour 8 --extent data\n"
    "  vmtfile diff base.vmt plan.vmt\n"
    "  vmtfile map --diff base.vmt plan.vmt -o change.svg\n"
    "\n"
    "Figures: VMT and speed are printed from the integer hundredths the file stores,\n"
    "with no rounding on the way (a PVMT of 13207332 is 132073.32); sums of VMT are\n"
    "exact sums of those integers; vehicle-hours (VMT / speed of each record with a\n"
    "speed above 0) are computed in double precision from the stored integers and\n"
    "printed with four decimals. Average speed is the VMT of the records with a\n"
    "speed above 0 divided by their vehicle-hours; the VMT of records without a\n"
    "speed is shown apart (\"VMT without speed\"). check tests the ranges on the\n"
    "values as emisinv decodes them (single precision), so that it rejects what\n"
    "emisinv rejects; the figures it prints are the stored ones. summary, map and\n"
    "diff show the VMT as the file holds it, before emisinv's seasonal factors and\n"
    "its choice of state 2 without county 10.\n"
    "\n"
    "Outputs: a named output is written to a temporary file beside it and renamed\n"
    "into place only when complete, so a failed run leaves what was there; an\n"
    "output that is one of the input files (by any name or link) is refused.\n"
    "\n"
    "Exit status: 0 done (check: the file is complete, holds records and every\n"
    "record is in range); 1 the file is not clean (check) or could not be read or\n"
    "written; 2 a wrong command line. diff: 0 the files hold the same records, 1\n"
    "they differ, 2 trouble (a wrong command line, a file that cannot be read or\n"
    "written).\n";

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

bool ends_in_svg(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".svg";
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
  const bool is_map = command == "map";
  const bool is_diff = command == "diff";
  const bool takes_output = command == "csv" || command == "summary" || is_map || is_diff;
  if (!takes_output && command != "check")
    return usage("unknown command '" + std::string(command) + "'");
  const bool takes_format = command == "summary" || command == "check" || is_diff;

  Options options;
  std::string files[2];
  int file_count = 0;
  bool have_output = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    const bool has_value = i + 1 < argc;
    const std::string_view value = has_value ? argv[i + 1] : "";
    if (is_help(a) && a != "help") {
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (a == "-o" && takes_output) {
      if (value.empty()) return usage("-o needs a file name");
      options.output = value;
      have_output = true;
      ++i;
    } else if (a == "--format" && takes_format) {
      if (value == "text")
        options.format = Format::text;
      else if (value == "json" && !is_diff)
        options.format = Format::json;
      else if (value == "csv" && command != "check")
        options.format = Format::csv;
      else
        return usage(std::string("--format needs ") + (command == "check" ? "text or json"
                                                       : is_diff          ? "text or csv"
                                                                          : "text, csv or json"));
      ++i;
    } else if (a == "--hour" && is_map) {
      if (!parse_hour(value, options.hour)) return usage("--hour needs an hour from 1 to 24");
      ++i;
    } else if (a == "--what" && is_map) {
      if (value == "vmt")
        options.what = Measure::vmt;
      else if (value == "speed")
        options.what = Measure::speed;
      else
        return usage("--what needs vmt or speed");
      ++i;
    } else if (a == "--scale" && is_map) {
      if (value == "linear")
        options.scale = Scale::linear;
      else if (value == "log")
        options.scale = Scale::log;
      else if (value == "quantile")
        options.scale = Scale::quantile;
      else
        return usage("--scale needs linear, log or quantile");
      ++i;
    } else if (a == "--extent" && is_map) {
      if (value == "full")
        options.extent = Extent::full;
      else if (value == "data")
        options.extent = Extent::data;
      else
        return usage("--extent needs full or data");
      ++i;
    } else if (a == "--diff" && is_map) {
      options.diff = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option '" + std::string(a) + "' for " + std::string(command));
    } else if (file_count < 2) {
      files[file_count++] = argv[i];
    } else {
      return usage("too many FILEs");
    }
  }
  const int wanted = is_diff || options.diff ? 2 : 1;
  for (int f = 0; f < file_count; ++f)
    if (files[f].empty()) return usage("a FILE may not be an empty name");
  if (file_count < wanted)
    return usage(std::string(command) +
                 (wanted == 2 ? " needs two FILEs, A and B" : " needs a FILE"));
  if (file_count > wanted) return usage("only one FILE may be given");
  options.input = files[0];
  options.second = files[1];
  if (is_map && !have_output) return usage("map needs -o OUT.svg");
  if (is_map && !ends_in_svg(options.output))
    return usage("map writes SVG: the name after -o must end in .svg, not '" + options.output +
                 "'");

  if (command == "csv") return run_csv(options);
  if (command == "check") return run_check(options);
  if (command == "summary") return run_summary(options);
  if (is_diff) return run_diff(options);
  return run_map(options);
}

}  // namespace vmtfile
