/*
 * Turns the command's words into a GridOptions in two stages. read_grid_words stores each value as
 * given, apart from --map-of, which it hands back as raw text; parse_grid_options then checks the
 * values together, fills in the default netCDF path and compares the outputs. A status other than
 * 0 at either stage ends the parse at once, and the options may then be half filled. No input or
 * output file is opened here.
 */
#include "inventory/grid_options.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.h"
#include "inventory/grid_sums.h"

namespace inventory {

// Some defaults are told here but set elsewhere: region.vmt and NOX in GridOptions, DIR/grid.nc in
// parse_grid_options. Changing one of them means changing both places.
const char* const kGridHelp =
    "inventory grid - hourly VMT, vehicle-hours and emissions by grid cell (netCDF, CSV)\n"
    "\n"
    "Usage:\n"
    "  inventory grid [DIR] [--vmt NAME] [-o OUT.nc] [--csv OUT.csv] [--crs CRS]\n"
    "                 [--date YYYY-MM-DD] [--by-class] [--all-states]\n"
    "                 [--map OUT.svg [--map-of QUANTITY[:HOUR]]]\n"
    "\n"
    "Reads the VMT file, \"seasonal\" and the five emission-factor files in DIR\n"
    "(default: the current directory) as emisinv does, and writes each hour's\n"
    "VMT, vehicle-hours and kilograms of CO, NMHC and NOX by grid cell.\n"
    "\n"
    "  --vmt NAME        the VMT file in DIR (default region.vmt)\n"
    "  -o OUT.nc         the netCDF file (default DIR/grid.nc)\n"
    "  --csv OUT.csv     also a table: east,north,hour[,class],vmt,vht,co_kg,...\n"
    "  --crs CRS         the grid's projected CRS (EPSG:26918, a PROJ string or\n"
    "                    WKT): a grid-mapping variable and lat/lon of each cell\n"
    "  --date YYYY-MM-DD the day of the hours (default: the nominal 2000-01-01)\n"
    "  --by-class        also the sums by functional class\n"
    "  --all-states      every record of the domain, not only the travel emisinv\n"
    "                    counts (state 2 without county 10)\n"
    "  --map OUT.svg     also a picture of one quantity at one hour (SVG)\n"
    "  --map-of Q[:H]    what the picture shows: VMT, VHT, CO, NMHC or NOX\n"
    "                    (default NOX) at hour H, 1-24 (default: its peak hour)\n"
    "\n"
    "The inputs must be regular files (each is read twice: for the grid and for\n"
    "its SHA-256), and so must OUT.nc (netCDF seeks in it); the table and the\n"
    "picture may go to a pipe or a device.\n"
    "\n"
    "Exit status (as every inventory command): 0 done; 2 refused before any input\n"
    "is read: a wrong command line, an input missing, not a regular file or not\n"
    "to be opened, OUT.nc a pipe or a device, an output that names an input, a\n"
    "CRS PROJ refuses; 1 failed while reading or writing (an input emisinv's\n"
    "reading refuses, an output that cannot be made or written, no memory); 13\n"
    "emission factors missing; 33 bad data (emisinv's lines on standard error).\n"
    "Nothing is written unless the command succeeds.\n";

namespace {

bool is_date(std::string_view text) {
  // The fixed length makes leading zeros compulsory: 2024-2-9 has 8 characters and is refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int parts[3] = {0, 0, 0};
  int which = 0;
  for (char c : text) {
    if (c == '-') {
      ++which;
      continue;
    }
    if (c < '0' || c > '9') return false;
    parts[which] = parts[which] * 10 + (c - '0');
  }
  // ok() knows the month lengths and leap years: 2024-02-29 becomes 2024, 2, 29 and passes, while
  // 2023-02-29 is refused.
  const std::chrono::year_month_day day{std::chrono::year(parts[0]),
                                        std::chrono::month(static_cast<unsigned>(parts[1])),
                                        std::chrono::day(static_cast<unsigned>(parts[2]))};
  return day.ok();
}

// QUANTITY or QUANTITY:HOUR.
bool parse_map_of(std::string_view text, GridOptions& o) {
  // Without a colon find gives npos, and substr then takes the whole text as the name.
  const std::size_t colon = text.find(':');
  const std::string_view name = text.substr(0, colon);
  // -1 marks no match and replaces the default of 4, so an unknown name cannot pass as NOX. Names
  // are compared exactly: nox is refused.
  o.map_quantity = -1;
  for (int q = 0; q < kQuantities; ++q)
    if (name == kQuantityName[q]) o.map_quantity = q;
  if (o.map_quantity < 0) return false;
  // 0 stays when no hour is given and stands for the peak hour. A given hour must be at least 1,
  // so NOX:0 fails the last test.
  o.map_hour = 0;
  if (colon == std::string_view::npos) return true;
  const std::string_view hour = text.substr(colon + 1);
  // Two characters at most keep the number below 100. NOX:07 gives 7; NOX: fails here, and so does
  // NOX:8:9, since everything after the first colon is taken as the hour.
  if (hour.empty() || hour.size() > 2) return false;
  for (char c : hour) {
    if (c < '0' || c > '9') return false;
    o.map_hour = o.map_hour * 10 + (c - '0');
  }
  return o.map_hour >= 1 && o.map_hour <= kHours;
}

// The options as given, before they are checked together.
int read_grid_words(Args args, GridOptions& o, std::string& map_of) {
  command_line::Options options(
      {[](const std::string& word) { return "unknown option '" + word + "'"; },
       [](const std::string&) { return std::string("more than one directory given"); }});
  options.help();
  options.flag("--by-class", [&o] { o.by_class = true; });
  options.flag("--all-states", [&o] { o.all_states = true; });
  // The values are written through these pointers during read, so o and map_of must outlive the
  // options object.
  options.texts({{"--vmt", &o.vmt},
                 {"-o", &o.netcdf},
                 {"--csv", &o.csv},
                 {"--crs", &o.crs},
                 {"--date", &o.date},
                 {"--map", &o.map},
                 {"--map-of", &map_of}});
  std::vector<std::string> dir;
  options.words(dir, 1);
  try {
    options.read(args);
  } catch (const command_line::Misuse& m) {
    return usage("grid", m.problem);
  } catch (const command_line::HelpWanted&) {
    std::fputs(kGridHelp, stdout);
    return -1;
  }
  if (!dir.empty()) o.dir = dir[0];
  return 0;
}

}  // namespace

int parse_grid_options(Args args, GridOptions& o) {
  std::string map_of;
  if (const int status = read_grid_words(args, o, map_of); status != 0) return status;
  if (!o.date.empty() && !is_date(o.date))
    return usage("grid", "--date wants a real day as YYYY-MM-DD, not '" + o.date + "'");
  // The value is checked before the need for --map, so a misspelt quantity is reported first even
  // when --map is absent.
  if (!map_of.empty() && !parse_map_of(map_of, o))
    return usage("grid",
                 "--map-of wants VMT, VHT, CO, NMHC or NOX, and :HOUR 1-24, not '" + map_of + "'");
  if (!map_of.empty() && o.map.empty()) return usage("grid", "--map-of without --map");
  // Filled in before the comparison below, so that a --csv naming the default grid.nc is caught as
  // a clash.
  if (o.netcdf.empty()) o.netcdf = (std::filesystem::path(o.dir) / "grid.nc").string();
  // Outputs that name one file would overwrite each other.
  const std::string* outputs[] = {&o.netcdf, &o.csv, &o.map};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      // Empty means the output was not asked for; without this skip, absent --csv and --map would
      // count as one file.
      if (outputs[i]->empty() || outputs[j]->empty()) continue;
      std::error_code ec;
      // Both paths are made absolute and normalised as text, so neither file need exist: in /work,
      // ./grid.nc and grid.nc both become /work/grid.nc.
      if (std::filesystem::absolute(*outputs[i], ec).lexically_normal() ==
          std::filesystem::absolute(*outputs[j], ec).lexically_normal())
        return usage("grid", "two outputs name the same file '" + *outputs[j] + "'");
    }
  return 0;
}

}  // namespace inventory
