// One exit-status table for every inventory command, through the real
// binary: each command given each mistake it can meet ends with the same
// status for the same mistake, and says it in its line. 2 is what is
// refused before an input is read (nothing read, nothing made); 1 what
// fails while reading or writing; 33 emisinv's bad data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using test_support::Limits;
using test_support::Scratch;

enum class Mistake {
  command_line,       // an unknown option
  input_missing,      // ZFACT (links, run) or seasonal (grid) gone
  input_not_a_file,   // a directory in its place
  input_unreadable,   // no read permission
  unknown_crs,        // --crs EPSG:99999
  geographic_crs,     // --crs EPSG:4326
  output_in_the_way,  // an output naming an input; run: an existing output
  unreadable_record,  // a field netinv cannot read; grid: a VMT file that is none
  bad_data,           // a seasonal factor of 2.000
  output_not_made,    // an output in a directory that does not exist
};

struct Case {
  const char* verb;
  Mistake mistake;
  int status;
  const char* line;  // a whole line of standard error; {dir} is the scratch directory
};

// The region in `region/`; grid's with its VMT file.
void lay_out(const Scratch& s, const std::string& verb) {
  fs::copy(EXAMPLE_REGION, s.path("region"));
  if (verb == "grid") {
    const auto r =
        test_support::run_child(NETINV_BIN, {}, "TRNPLN.IN\nregion.vmt\n", s.path("region"));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
}

// The input each command is given the mistake in.
std::string input_of(const std::string& verb) {
  return verb == "grid" ? "region/seasonal" : "region/ZFACT";
}

// Makes the mistake; returns the command's arguments.
std::vector<std::string> make(const Scratch& s, const Case& c, Limits& limits) {
  const std::string verb = c.verb;
  std::vector<std::string> args = {verb, "region"};
  if (verb == "links") args.insert(args.end(), {"-o", "links.csv"});
  if (verb == "grid") args.insert(args.end(), {"-o", "grid.nc"});
  const std::string input = input_of(verb);
  switch (c.mistake) {
    case Mistake::command_line:
      args.push_back("--frobnicate");
      break;
    case Mistake::input_missing:
      s.remove(input);
      break;
    case Mistake::input_not_a_file:
      s.remove(input);
      s.make_dir(input);
      break;
    case Mistake::input_unreadable:
      s.set_mode(input, 0);
      limits.unprivileged = true;  // as root, anything can be read
      break;
    case Mistake::unknown_crs:
    case Mistake::geographic_crs: {
      const char* crs = c.mistake == Mistake::unknown_crs ? "EPSG:99999" : "EPSG:4326";
      if (verb == "links") args.insert(args.end(), {"--geojson", "links.geojson"});
      args.insert(args.end(), {"--crs", crs});
      break;
    }
    case Mistake::output_in_the_way:
      if (verb == "links") args.insert(args.end(), {"--map", input});
      if (verb == "grid") args.insert(args.end(), {"--csv", input});
      if (verb == "run") s.write("region/REPORT.PRT", "an old report\n");
      break;
    case Mistake::unreadable_record:
      if (verb == "grid")
        s.write("region/region.vmt", "not a VMT file\n");
      else
        s.write("region/TRNPLN.IN",
                s.read("region/TRNPLN.IN") + " 1819 18351010 3000       3 x40 16000 10000\n");
      break;
    case Mistake::bad_data: {
      std::string seasonal = s.read("region/seasonal");
      seasonal.replace(seasonal.find("0.921"), 5, "2.000");
      s.write("region/seasonal", seasonal);
      break;
    }
    case Mistake::output_not_made:
      args[3] = "nodir/" + args[3];
      break;
  }
  return args;
}

// Every file and directory under the scratch directory, with its bytes.
std::map<std::string, std::string> tree(const Scratch& s) {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::recursive_directory_iterator(s.dir()))
    all[entry.path().string()] =
        entry.is_directory() ? "<dir>" : test_support::slurp(entry.path().string());
  return all;
}

// The lines of standard error; recio's reports end theirs with CR LF.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

TEST(InventoryExitStatus, TheSameMistakeEndsEveryCommandAlike) {
  const Case cases[] = {
      {"links", Mistake::command_line, 2,
       "inventory links: unknown option '--frobnicate' (inventory links --help explains the "
       "options)"},
      {"grid", Mistake::command_line, 2,
       "inventory grid: unknown option '--frobnicate' (inventory grid --help explains the "
       "options)"},
      {"run", Mistake::command_line, 2,
       "inventory run: unknown option '--frobnicate' (inventory run --help explains the "
       "options)"},

      {"links", Mistake::input_missing, 2, "inventory links: no factor file region/ZFACT"},
      {"grid", Mistake::input_missing, 2,
       "inventory grid: cannot read region/seasonal: No such file or directory"},
      {"run", Mistake::input_missing, 2, "  missing input: ZFACT (netinv's zonal factors)"},

      {"links", Mistake::input_not_a_file, 2,
       "inventory links: region/ZFACT is not a regular file (a directory)"},
      {"grid", Mistake::input_not_a_file, 2,
       "inventory grid: region/seasonal is not a regular file (a directory): each input is read "
       "twice, for the grid and for its SHA-256"},
      {"run", Mistake::input_not_a_file, 2, "  input ZFACT is not a regular file"},

      {"links", Mistake::input_unreadable, 2,
       "inventory links: cannot read region/ZFACT: Permission denied"},
      {"grid", Mistake::input_unreadable, 2,
       "inventory grid: cannot read region/seasonal: Permission denied"},
      {"run", Mistake::input_unreadable, 2, "  input ZFACT cannot be read"},

      {"links", Mistake::unknown_crs, 2,
       "inventory links: --crs 'EPSG:99999': PROJ knows no such CRS"},
      {"grid", Mistake::unknown_crs, 2,
       "inventory grid: --crs 'EPSG:99999': PROJ knows no such CRS"},
      {"links", Mistake::geographic_crs, 2,
       "inventory links: --crs 'EPSG:4326': a geographic CRS, not a projected one (the grid's "
       "kilometres are an easting and a northing)"},
      {"grid", Mistake::geographic_crs, 2,
       "inventory grid: --crs 'EPSG:4326': a geographic CRS, not a projected one (the grid's "
       "kilometres are an easting and a northing)"},

      {"links", Mistake::output_in_the_way, 2, "inventory links: region/ZFACT is an input file"},
      {"grid", Mistake::output_in_the_way, 2,
       "inventory grid: region/seasonal is an input; it would be overwritten"},
      {"run", Mistake::output_in_the_way, 2, "  output exists: REPORT.PRT (--replace removes it)"},

      {"links", Mistake::unreadable_record, 1, "run-time error F6101: READ(TRNPLN.IN)"},
      {"grid", Mistake::unreadable_record, 1, "run-time error F6201: READ(region/region.vmt)"},
      {"run", Mistake::unreadable_record, 1,
       "inventory run: failed at netinv: netinv ended with status 1"},

      {"grid", Mistake::bad_data, 33,
       "inventory grid: bad data in the VMT file or the factors; nothing written"},
      {"run", Mistake::bad_data, 33,
       "inventory run: failed at emisinv: emisinv ended with status 33"},

      {"links", Mistake::output_not_made, 1,
       "inventory links: {dir}/nodir/links.csv: No such file or directory"},
      {"grid", Mistake::output_not_made, 1,
       "inventory grid: nodir/grid.nc: cannot create: No such file or directory"},
  };
  for (const Case& c : cases) {
    Scratch s;
    lay_out(s, c.verb);
    if (HasFatalFailure()) return;
    Limits limits;
    const std::vector<std::string> args = make(s, c, limits);
    std::string command = "inventory";
    for (const std::string& a : args) command += " " + a;
    SCOPED_TRACE(command);
    const auto before = tree(s);
    const auto r = s.run(INVENTORY_BIN, args, "", limits);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::string line = c.line;
    if (const std::size_t at = line.find("{dir}"); at != std::string::npos)
      line.replace(at, 5, s.dir());
    const std::vector<std::string> lines = lines_of(r.err);
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << r.err;
    if (c.status != 2) continue;
    // Refused: one line (run lists every reason under its own), nothing made.
    if (std::string(c.verb) != "run") {
      EXPECT_EQ(lines.size(), 1u) << r.err;
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tree(s), before);
  }
}

}  // namespace
