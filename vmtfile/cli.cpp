// The command line of vmtfile, read by command_line (CLI11).
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/command_line.h"
#include "commands.h"
#include "project_version.h"

namespace vmtfile {

namespace {

// Printed by show() for --help. It repeats the options, formats and exit statuses that the code
// below and the commands carry out, so a change there needs one here.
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
    "  vmtfile check FILE [--format text|json] [--region FILE]\n"
    "                                  reports the file mark, the number of records,\n"
    "                                  the end mark (missing when the run that wrote\n"
    "                                  the file was killed), records of a wrong length\n"
    "                                  and values emisinv would reject; a file without\n"
    "                                  records (left by a netinv that stopped early)\n"
    "                                  is a finding too; exit status 0 only when the\n"
    "                                  file is complete and clean. json: one document\n"
    "                                  whose \"findings\" list gives each finding's\n"
    "                                  kind, record number, byte and message\n"
    "  vmtfile summary FILE [-o OUT] [--format text|csv|json] [--region FILE]\n"
    "                                  VMT, vehicle-hours and average speed by county\n"
    "                                  and functional class (each county named as in\n"
    "                                  the region), and by hour of the day\n"
    "  vmtfile map FILE -o OUT.svg [--hour H] [--what vmt|speed]\n"
    "              [--scale linear|log|quantile] [--extent full|data] [--region FILE]\n"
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
    "  vmtfile diff A B [-o OUT] [--format text|csv] [--region FILE]\n"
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
    "the travel it counts (in the built-in region, state 2 without county 10).\n"
    "\n"
    "Region: check, summary, map and diff follow the region that netinv and emisinv\n"
    "take in the VMT file's directory: --region FILE names a region file (one as\n"
    "inventory region --print writes); without it, the file REGION beside the VMT\n"
    "file (beside A for diff and map --diff, with a warning when B's region is\n"
    "another); without that, or for a file read from standard input or a pipe, the\n"
    "built-in region. check tests the counties, the states and the counted travel\n"
    "of that region (a speed below 3.00 is a fault only with counted VMT), so that\n"
    "it rejects what emisinv run there rejects; summary names its counties. A\n"
    "region file with problems is refused: each as FILE:LINE: what is wrong, and\n"
    "nothing written.\n"
    "\n"
    "Outputs: a named output is written to a temporary file beside it and renamed\n"
    "into place only when complete, so a failed run leaves what was there; an\n"
    "output that is one of the input files (by any name or link) is refused.\n"
    "\n"
    "Exit status: 0 done (check: the file is complete, holds records and every\n"
    "record is in range); 1 the file is not clean (check) or could not be read or\n"
    "written (its region file too); 2 a wrong command line. diff: 0 the files hold\n"
    "the same records, 1 they differ, 2 trouble (a wrong command line, a file that\n"
    "cannot be read or written, a region file with problems).\n";

// For a wrong command line: the message goes to standard error, which keeps it out of any output
// being piped, and the 2 is returned by run() as the exit status.
int usage(const std::string& problem) {
  std::fprintf(stderr, "vmtfile: %s (vmtfile --help explains the commands)\n", problem.c_str());
  return 2;
}

// The text may still sit in the buffer after fputs, so a full disk or a closed output can show up
// only at the flush; that gives exit status 1.
int show(const char* text) {
  std::fputs(text, stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The words pick_command() chooses from. A new command also needs its branch in run_command(),
// where whatever is not named goes to run_map(), and its options in read_command().
constexpr std::string_view kCommands[] = {"csv", "check", "summary", "map", "diff"};

// A whole number from 1 to 24, nothing else.
bool parse_hour(std::string_view text, int& hour) {
  // At most two characters, so v can't pass 99 and the sum can't overflow. "8" and "08" both give
  // 8, "024" is refused for its length, and "0" and "25" by the range test below. `hour` is
  // written only on success.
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

// Upper and lower case count the same: "Map.SVG" passes. The cast to unsigned char is needed
// because tolower is undefined for the negative values a plain char can have in a UTF-8 name.
bool ends_in_svg(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".svg";
}

// What a command line gives a command: its options and its FILEs.
struct Given {
  // The FILEs are kept apart from the options while the line is read, since how many are needed
  // depends on the options. check_given() then moves them into `input` and `second`.
  Options options;
  std::vector<std::string> files;
  bool have_output = false;
};

// Text is offered to each command that has --format, json to all of them but diff, and csv to all
// but check, so summary has the three. The wording in `listed` is chosen separately and must be
// kept in step with `names`.
void add_format(command_line::Options& o, std::string_view command, Format& format) {
  std::vector<std::pair<std::string, Format>> names = {{"text", Format::text}};
  if (command != "diff") names.emplace_back("json", Format::json);
  if (command != "check") names.emplace_back("csv", Format::csv);
  const char* listed = command == "check"  ? "text or json"
                       : command == "diff" ? "text or csv"
                                           : "text, csv or json";
  o.choice("--format", std::move(names), format, std::string("--format needs ") + listed);
}

void add_map_options(command_line::Options& o, Options& options) {
  // parse_hour() refuses "0", "25" or "8h", and the Misuse thrown here then ends in run() as a
  // usage message and exit status 2. The text is the one also given to the option itself, so both
  // must be changed together.
  o.value("--hour", "--hour needs an hour from 1 to 24", [&options](const std::string& v) {
    if (!parse_hour(v, options.hour))
      throw command_line::Misuse{"--hour needs an hour from 1 to 24"};
  });
  o.choice<Measure>("--what", {{"vmt", Measure::vmt}, {"speed", Measure::speed}}, options.what,
                    "--what needs vmt or speed");
  o.choice<Scale>("--scale",
                  {{"linear", Scale::linear}, {"log", Scale::log}, {"quantile", Scale::quantile}},
                  options.scale, "--scale needs linear, log or quantile");
  o.choice<Extent>("--extent", {{"full", Extent::full}, {"data", Extent::data}}, options.extent,
                   "--extent needs full or data");
  // Only map has this flag, and it makes check_given() ask for two FILEs. The diff command is a
  // separate thing and leaves options.diff as it is.
  o.flag("--diff", [&options] { options.diff = true; });
}

// Reads the command's options and FILEs (at most two for any command; how
// many it needs is checked after).
void read_command(std::string_view command, command_line::Args args, Given& given) {
  // The two functions word the messages for an unknown option and for a FILE too many. An option
  // that is not registered below for this command is unknown to it, which is how -o is refused for
  // check and --region for csv.
  command_line::Options o({[command](const std::string& word) {
                             return "unknown option '" + word + "' for " + std::string(command);
                           },
                           [](const std::string&) { return std::string("too many FILEs"); }});
  o.help();
  // The functions registered below write through this reference into `given`. They are called
  // while o.read() runs, so `given` has to outlive only this call.
  Options& options = given.options;
  if (command != "check")
    o.value("-o", "-o needs a file name", [&given](const std::string& v) {
      // An empty name must be refused here, because further on an empty output name stands for
      // standard output. The same goes for --region: choose_region() takes an empty name as no
      // --region at all and would quietly look for another region.
      if (v.empty()) throw command_line::Misuse{"-o needs a file name"};
      given.options.output = v;
      given.have_output = true;
    });
  if (command != "csv")
    o.value("--region", "--region needs a file name", [&options](const std::string& v) {
      if (v.empty()) throw command_line::Misuse{"--region needs a file name"};
      options.region = v;
    });
  if (command == "summary" || command == "check" || command == "diff")
    add_format(o, command, options.format);
  if (command == "map") add_map_options(o, options);
  // Two is the most that any command takes. The exact number is left to check_given(), because
  // --diff may come after the FILEs, as in "map A B --diff -o OUT.svg".
  o.words(given.files, 2);
  // Comes last: the words are matched against what has been registered by then.
  o.read(args);
}

// The FILEs and the output against what the command needs; empty when right.
std::string check_given(std::string_view command, Given& given) {
  // Besides testing, this fills options.input and options.second, so it must run before
  // run_command().
  Options& options = given.options;
  // Two FILEs for the command diff and for map with --diff, one for everything else.
  const std::size_t wanted = command == "diff" || options.diff ? 2 : 1;
  // An empty second name would later pass for "no second file": warn_if_b_differs() returns at
  // once on one, without comparing the regions.
  for (const std::string& f : given.files)
    if (f.empty()) return "a FILE may not be an empty name";
  if (given.files.size() < wanted)
    return std::string(command) + (wanted == 2 ? " needs two FILEs, A and B" : " needs a FILE");
  // Reached with two FILEs where one is wanted, since read_command() lets two through for each
  // command. More than two are turned away there.
  if (given.files.size() > wanted) return "only one FILE may be given";
  options.input = given.files[0];
  if (wanted == 2) options.second = given.files[1];
  // The other commands that take -o fall back to standard output; map has no such default. With
  // --diff the name is needed just the same.
  if (command == "map" && !given.have_output) return "map needs -o OUT.svg";
  if (command == "map" && !ends_in_svg(options.output))
    return "map writes SVG: the name after -o must end in .svg, not '" + options.output + "'";
  return {};
}

// What is left after the four tests is map, the one other word in kCommands.
int run_command(std::string_view command, const Options& options) {
  if (command == "csv") return run_csv(options);
  if (command == "check") return run_check(options);
  if (command == "summary") return run_summary(options);
  if (command == "diff") return run_diff(options);
  return run_map(options);
}

}  // namespace

// Reads the line in three steps: pick the command, read its options and FILEs, then test them
// together. Reading is cut short by exceptions: a Misuse gives status 2, while the help and
// version requests print their text and give 0, or 1 if it can't be written. Otherwise the
// command's own status is returned, so for diff a 1 means that the files differ.
int run(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  Given given;
  std::string_view command;
  try {
    command = command_line::pick_command(kCommands, args);
    // Drops the command word, leaving its options and FILEs. This needs at least one word in args,
    // so pick_command() must not return normally for an empty command line.
    read_command(command, command_line::Args(args).subspan(1), given);
  } catch (const command_line::Misuse& m) {
    return usage(m.problem);
  } catch (const command_line::HelpWanted&) {
    return show(kHelp);
  } catch (const command_line::VersionWanted&) {
    std::printf("vmtfile %s\n", PROJECT_VERSION);
    // Flushed here for the same reason as in show(): a write error must reach the exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // Outside the try block, because check_given() returns its problem as text and does not throw a
  // Misuse. No input has been opened and no output begun at this point.
  if (const std::string problem = check_given(command, given); !problem.empty())
    return usage(problem);
  return run_command(command, given.options);
}

}  // namespace vmtfile
