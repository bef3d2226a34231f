#include "inventory/links_options.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.h"
#include "recio/files.h"

namespace inventory {

const char* const kLinksHelp =
    "inventory links - every link record of the control-card file and what netinv makes of it\n"
    "\n"
    "Usage:\n"
    "  inventory links [DIR] [--cards NAME] [-o OUT.csv] [--map OUT.svg]\n"
    "                  [--geojson OUT.geojson --crs CRS] [--summary OUT.txt]\n"
    "\n"
    "Reads the control-card file NAME (default TRNPLN.IN) and the four factor files\n"
    "(VEHFACT, OFFNET, MHOURPCT.FAC, ZFACT) in DIR (default the working directory)\n"
    "with netinv's own code, and writes nothing netinv writes: no VMT file, no\n"
    "INVENT.PRT, nothing in DIR.\n"
    "\n"
    "  -o OUT.csv           the table, one row per link record after the node cards\n"
    "                       (default: standard output)\n"
    "  --map OUT.svg        the links over the 5-km grid, coloured by their fate\n"
    "  --geojson OUT        one LineString feature per stored link, WGS 84\n"
    "  --crs CRS            the projected CRS whose easting and northing, in km, the\n"
    "                       grid coordinates are (EPSG:26918 or a PROJ string);\n"
    "                       needed for --geojson\n"
    "  --summary OUT.txt    the summary (counts by status and reason, VMT by class)\n"
    "                       to a file instead of standard error\n"
    "\n"
    "Each output is written under a temporary name beside it and renamed into place\n"
    "when all are complete. docs/links.md describes the columns and the tokens.\n"
    "\n"
    "Exit status: 0 done; 1 failed (a record netinv cannot read, an output that\n"
    "cannot be written, no memory); 2 a wrong command line, or an input missing\n"
    "or not a regular file (a pipe or a device).\n";

namespace {

// The options as given, before they are checked together.
int read_links_words(Args args, LinksOptions& o, bool& done) {
  command_line::Options options(
      {[](const std::string& word) { return "unknown option '" + word + "'"; },
       [](const std::string& word) { return "one directory only ('" + word + "')"; }});
  options.help();
  std::string crs;
  for (const auto& name_field : {std::pair{"--cards", &o.cards}, std::pair{"-o", &o.csv},
                                 std::pair{"--map", &o.map}, std::pair{"--geojson", &o.geojson},
                                 std::pair{"--summary", &o.summary}, std::pair{"--crs", &crs}}) {
    // A copy of the pointer for the lambdas (clang captures no structured
    // binding).
    const auto [name, field_of] = name_field;
    std::string* const field = field_of;
    const std::string missing = std::string(name) + " needs a value";
    options.value(name, missing, [field, missing, &o, &crs](const std::string& v) {
      if (v.empty()) throw command_line::Misuse{missing};
      *field = v;
      if (field == &crs) o.crs = v;
    });
  }
  std::vector<std::string> dir;
  options.words(dir, 1);
  try {
    options.read(args);
  } catch (const command_line::Misuse& m) {
    return usage("links", m.problem);
  } catch (const command_line::HelpWanted&) {
    std::fputs(kLinksHelp, stdout);
    done = true;
    return 0;
  }
  if (!dir.empty()) o.dir = dir[0];
  return 0;
}

}  // namespace

int parse_links_options(Args args, LinksOptions& o, bool& done) {
  if (const int status = read_links_words(args, o, done); status != 0 || done) return status;
  if (!o.geojson.empty() && !o.crs)
    return usage("links",
                 "--geojson needs --crs: GeoJSON is in longitude and latitude, and the grid's "
                 "kilometres can be placed on the earth only in the projected CRS they belong to "
                 "(for example --crs EPSG:26918)");
  if (o.crs && o.geojson.empty()) return usage("links", "--crs is used only with --geojson");
  if (recio::file_name(o.cards) != o.cards || o.cards.find('\0') != std::string::npos)
    return usage("links", "the control-card name must not begin or end with a blank");
  return 0;
}

}  // namespace inventory
