/*
 * Turns the words of the command line into a LinksOptions in two steps. The first reads each word
 * into its field and ends at once on the help or a misuse. The second runs only when the first
 * went through, and checks what one word alone cannot show: options that need another option, and
 * the form of the card file's name. Fields whose option is absent keep the defaults of
 * LinksOptions.
 */
#include "inventory/links_options.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.h"
#include "recio/files.h"

namespace inventory {

// The defaults named in this text are plain words that repeat those set in LinksOptions, so the
// two must be changed together.
const char* const kLinksHelp =
    "inventory links - every link record of the control-card file and what netinv makes of it\n"
    "\n"
    "Usage:\n"
    "  inventory links [DIR] [--cards NAME] [-o OUT.csv]\n"
    "                  [--map OUT.svg [--extent full|data]]\n"
    "                  [--geojson OUT.geojson [--crs CRS]] [--summary OUT.txt]\n"
    "\n"
    "Reads the control-card file NAME (default TRNPLN.IN) and the four factor files\n"
    "(VEHFACT, OFFNET, MHOURPCT.FAC, ZFACT) in DIR (default the working directory)\n"
    "with netinv's own code, and writes nothing netinv writes: no VMT file, no\n"
    "INVENT.PRT, nothing in DIR.\n"
    "\n"
    "  -o OUT.csv           the table, one row per link record after the node cards\n"
    "                       (default: standard output)\n"
    "  --map OUT.svg        the links over the 5-km grid, coloured by their fate\n"
    "  --extent full|data   what the map frames: the grid tables (full, default) or\n"
    "                       the cells of the links and one around, drawn larger\n"
    "  --geojson OUT        one LineString feature per stored link, WGS 84\n"
    "  --crs CRS            the projected CRS whose easting and northing, in km, the\n"
    "                       grid coordinates are (EPSG:26918 or a PROJ string),\n"
    "                       for --geojson; default: the crs of DIR's REGION file\n"
    "  --summary OUT.txt    the summary (counts by status and reason, VMT by class)\n"
    "                       to a file instead of standard error\n"
    "\n"
    "Each output is written under a temporary name beside it and renamed into place\n"
    "when all are complete. docs/links.md describes the columns and the tokens.\n"
    "\n"
    "A link that wrote records outside the 33 x 41 grid of the reports, which\n"
    "emisinv refuses, has the warning outside_reported_grid in the table and its\n"
    "own colour on the map (east 34 and 35, north 42 to 45 lie inside netinv's\n"
    "tables: netinv writes their records without a word).\n"
    "\n"
    "Exit status (as every inventory command): 0 done; 2 refused before any input\n"
    "is read: a wrong command line, an input missing, not a regular file (a pipe\n"
    "or a device) or not to be opened, a CRS PROJ refuses, an output that names\n"
    "an input or another output; 1 failed while reading or writing: a record\n"
    "netinv cannot read, an output that cannot be made or written, no memory.\n";

namespace {

// The options as given, before they are checked together.
int read_links_words(Args args, LinksOptions& o, bool& done) {
  command_line::Options options(
      {[](const std::string& word) { return "unknown option '" + word + "'"; },
       [](const std::string& word) { return "one directory only ('" + word + "')"; }});
  options.help();
  // Read into a plain string first, because o.crs is an optional that must stay unset when the
  // option is absent: the check against --geojson depends on it.
  std::string crs;
  options.texts({{"--cards", &o.cards},
                 {"-o", &o.csv},
                 {"--map", &o.map},
                 {"--geojson", &o.geojson},
                 {"--summary", &o.summary},
                 {"--crs", &crs}});
  // Kept as an optional, with full not filled in, so that --extent full given without --map can be
  // told from no --extent at all.
  options.choice<std::optional<LinksMapExtent>>(
      "--extent", {{"full", LinksMapExtent::full}, {"data", LinksMapExtent::data}}, o.extent,
      "--extent needs full or data");
  std::vector<std::string> dir;
  options.words(dir, 1);
  // Misuse and HelpWanted become an exit status here; anything else thrown passes on to the
  // caller.
  try {
    options.read(args);
  } catch (const command_line::Misuse& m) {
    return usage("links", m.problem);
  } catch (const command_line::HelpWanted&) {
    std::fputs(kLinksHelp, stdout);
    // The help returns the same status as a good parse, so only done tells the caller to stop.
    done = true;
    return kDone;
  }
  if (!dir.empty()) o.dir = dir[0];
  if (!crs.empty()) o.crs = crs;  // an empty --crs is refused above
  return kDone;
}

}  // namespace

int parse_links_options(Args args, LinksOptions& o, bool& done) {
  // After the help the options may be only partly read, so the checks below are skipped then too.
  if (const int status = read_links_words(args, o, done); status != 0 || done) return status;
  if (o.crs && o.geojson.empty()) return usage("links", "--crs is used only with --geojson");
  if (o.extent && o.map.empty()) return usage("links", "--extent is used only with --map");
  // A name that recio::file_name would change is refused, so the name kept in the options is
  // exactly the one that function yields.
  if (recio::file_name(o.cards) != o.cards || o.cards.find('\0') != std::string::npos)
    return usage("links", "the control-card name must not begin or end with a blank");
  return kDone;
}

}  // namespace inventory
