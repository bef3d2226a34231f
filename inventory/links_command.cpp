// inventory links: every link record's fate, read and decided by netinv's
// own code, as a table, and on request a map and GIS features.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "inventory/commands.h"
#include "inventory/dir_region.h"
#include "inventory/links_geojson.h"
#include "inventory/links_map.h"
#include "inventory/links_options.h"
#include "inventory/links_source.h"
#include "inventory/links_table.h"
#include "inventory/program_ends.h"
#include "inventory/special_files.h"
#include "outputs/output_file.h"
#include "recio/files.h"
#include "region/region_file.h"

namespace inventory {

namespace {

using Options = LinksOptions;

// These names are relative to DIR. links_command checks that each can be read and output_clash
// keeps outputs off them, so a name added here gets both checks.
constexpr const char* kFactorFiles[] = {"VEHFACT", "OFFNET", "MHOURPCT.FAC", "ZFACT"};

// For work that broke down, such as no memory or an output that cannot be written; refuse below is
// for a request turned away, such as a missing input or a clash of names.
int fail(const std::string& message) {
  std::fprintf(stderr, "inventory links: %s\n", message.c_str());
  return kFailed;
}

int refuse(const std::string& message) {
  std::fprintf(stderr, "inventory links: %s\n", message.c_str());
  return kRefused;
}

// Outputs must not replace an input or one another.
std::string output_clash(const Options& o) {
  namespace fs = std::filesystem;
  const std::string* outs[] = {&o.csv, &o.map, &o.geojson, &o.summary};
  std::vector<fs::path> inputs{fs::path(o.dir) / o.cards};
  for (const char* f : kFactorFiles) inputs.push_back(fs::path(o.dir) / f);
  std::vector<fs::path> seen;
  for (const std::string* out : outs) {
    // An empty name is an output not asked for or, for the table, standard output; neither can
    // clash.
    if (out->empty()) continue;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(*out, ec), ec);
    for (const fs::path& in : inputs) {
      std::error_code e2;
      // Compares the files themselves, not their names, so a link to an input is caught too. An
      // output that does not exist yet gives false or an error, and neither is a clash.
      if (fs::equivalent(in, *out, e2) && !e2) return *out + " is an input file";
    }
    for (const fs::path& s : seen)
      if (s == p) return *out + " is named for two outputs";
    seen.push_back(p);
  }
  return {};
}

// Why an input of netinv's cannot be read here: missing, not a file
// (netinv's code reads them as files) or not to be opened; empty when it
// can.
std::string missing_input(const std::filesystem::path& path, const char* what) {
  if (const std::string kind = special_kind(path.string()); !kind.empty())
    return path.string() + " is not a regular file (" + kind + ")";
  std::error_code ec;
  // Both kind checks come before fopen, because opening a named pipe for reading would wait until
  // something writes to it.
  if (!std::filesystem::is_regular_file(path, ec))
    return "no " + std::string(what) + " " + path.string();
  // Opened only to learn whether it can be; nothing is read.
  std::FILE* const file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "cannot read " + path.string() + ": " + std::strerror(errno);
  std::fclose(file);
  return {};
}

int collect_and_write(const Options& o, const region::Region& r, const GridToLonLat& transform);

}  // namespace

// Every check of options, inputs and names comes before the chdir, while relative names still mean
// what the user typed, and before netinv's code runs.
int links_command(Args args) {
  Options o;
  bool done = false;
  // Parsing can end the command in two ways: with a status other than kDone, or with kDone and
  // `done` set.
  if (const int status = parse_links_options(args, o, done); status != kDone || done) return status;

  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(o.dir, ec)) return refuse("no directory " + o.dir);
  if (const std::string missing = missing_input(fs::path(o.dir) / o.cards, "control-card file");
      !missing.empty())
    return refuse(missing);
  for (const char* f : kFactorFiles)
    if (const std::string missing = missing_input(fs::path(o.dir) / f, "factor file");
        !missing.empty())
      return refuse(missing);
  // The inputs are known to exist by now, so output_clash has real files to compare the outputs
  // with.
  if (const std::string clash = output_clash(o); !clash.empty()) return refuse(clash);

  // The region netinv would take in DIR; its CRS places the GeoJSON when
  // --crs does not.
  bool has_region = false;
  region::Parsed found;
  if (!read_dir_region("links", o.dir, found, has_region)) return kFailed;
  if (!o.geojson.empty() && !o.crs && found.region.crs().empty())
    return usage("links",
                 "--geojson needs --crs, or a crs line in DIR's region file REGION: GeoJSON is in "
                 "longitude and latitude, and the grid's kilometres can be placed on the earth "
                 "only in the projected CRS they belong to (for example --crs EPSG:26918)");

  // Stays unopened without --geojson; collect_and_write then never uses it.
  GridToLonLat transform;
  if (!o.geojson.empty()) {
    std::string why;
    // --crs wins over the region's CRS. Lack of memory or a PROJ that did not load says nothing
    // about the CRS named, so those are failures and the rest are refusals.
    if (!transform.open(o.crs ? *o.crs : std::string(found.region.crs()), why))
      return transform.out_of_memory() || transform.not_loaded() ? fail(why) : refuse(why);
  }

  // The outputs are named from where the command started; the inputs are
  // the fixed names netinv looks up in its working directory.
  for (std::string* out : {&o.csv, &o.map, &o.geojson, &o.summary})
    if (!out->empty()) *out = fs::absolute(*out, ec).string();
  // This changes the whole process. From here o.cards resolves as it stands, while a relative
  // o.dir no longer names the directory and must not be used again.
  if (::chdir(o.dir.c_str()) != 0) return refuse(o.dir + ": " + std::strerror(errno));
  return with_program_ends_returned([&] { return collect_and_write(o, found.region, transform); });
}

namespace {

// netinv's phases run here, with their ends returned (program_ends.h).
int collect_and_write(const Options& o, const region::Region& r, const GridToLonLat& transform) {
  const NetinvState run = fresh_netinv_state();
  if (!run) return fail("not enough memory for netinv's tables");
  // Set before collect_links, which is handed this state.
  run->factors.region = r;
  auto links = std::make_unique<LinkCollection>();
  // Fills the rows, travel cells and offnet data that all the outputs below are made from.
  collect_links(o.cards, *run, *links);

  // Every output complete before any is put in place.
  struct Planned {
    outputs::OutputFile file;
    // Set just before the file is opened; the finish and place loops skip an output that was never
    // asked for.
    bool wanted = false;
  };
  auto csv = std::make_unique<Planned>();
  auto map = std::make_unique<Planned>();
  auto geojson = std::make_unique<Planned>();
  auto summary = std::make_unique<Planned>();
  std::string why;
  const LinkTotals totals = total_links(links->rows);
  std::string summary_lines = summary_text(totals, o.cards) + offnet_summary_lines(links->offnet);
  // The longer of the two lines, the map's, has 62 fixed characters and three counts of at most 20
  // each, so 122 at most.
  char line[160];

  if (!o.map.empty()) {
    map->wanted = true;
    if (!map->file.open(o.map, why)) return fail(o.map + ": " + why);
    const LinksMapCounts drawn = write_links_map(map->file, links->rows, links->travel, o.cards,
                                                 o.extent.value_or(LinksMapExtent::full));
    std::snprintf(line, sizeof line,
                  "map: %ld links drawn, %ld clipped to the margin, %ld known ends marked\n",
                  drawn.drawn, drawn.clipped, drawn.marked);
    summary_lines += line;
  }
  if (!o.geojson.empty()) {
    geojson->wanted = true;
    if (!geojson->file.open(o.geojson, why)) return fail(o.geojson + ": " + why);
    // The transform is open here, because links_command opens it under the same condition, a
    // non-empty o.geojson.
    const GeoJsonCounts features = write_links_geojson(geojson->file, links->rows, transform);
    std::snprintf(line, sizeof line, "GeoJSON: %ld features, %ld without geometry\n",
                  features.features, features.without_geometry);
    summary_lines += line;
  }
  // Comes after the map and the GeoJSON, whose count lines must already be in summary_lines.
  if (!o.summary.empty()) {
    summary->wanted = true;
    if (!summary->file.open(o.summary, why)) return fail(o.summary + ": " + why);
    summary->file.put(summary_lines);
  }
  // The table last: on standard output it cannot be taken back.
  csv->wanted = true;
  if (!csv->file.open(o.csv, why)) return fail(o.csv + ": " + why);
  write_links_csv(csv->file, links->rows);
  // All wanted outputs are finished before the first is placed, so an error found while finishing
  // any of them returns before any place call.
  for (Planned* p : {map.get(), geojson.get(), summary.get(), csv.get()})
    if (p->wanted && !p->file.finish(why))
      return fail((p->file.target().empty() ? "standard output" : p->file.target()) + ": " + why);
  // The table is last again: a map, GeoJSON or summary that cannot be placed returns before the
  // table's turn.
  for (Planned* p : {map.get(), geojson.get(), summary.get(), csv.get()})
    if (p->wanted && !p->file.place(why)) return fail(p->file.target() + ": " + why);
  // Reached only when every output is in place, so a failed run prints its error without a
  // summary.
  if (o.summary.empty()) std::fputs(summary_lines.c_str(), stderr);
  return kDone;
}

}  // namespace

}  // namespace inventory
