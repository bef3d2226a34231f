// inventory grid: each hour's VMT, vehicle-hours and emissions by grid
// cell, from emisinv's own reading and record figures, as netCDF and CSV.
#include <malloc.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "emisinv/region.h"
#include "inventory/commands.h"
#include "inventory/grid_crs.h"
#include "inventory/grid_csv.h"
#include "inventory/grid_map.h"
#include "inventory/grid_netcdf.h"
#include "inventory/grid_options.h"
#include "inventory/grid_pass.h"
#include "inventory/grid_sums.h"
#include "inventory/run_digest.h"
#include "outputs/output_file.h"
#include "project_version.h"
#include "vmtrecord/record_rules.h"

namespace inventory {
namespace {

namespace fs = std::filesystem;

int fail(const std::string& why) {
  std::fprintf(stderr, "inventory grid: %s\n", why.c_str());
  return 1;
}

// The inputs in the order emisinv opens them.
std::vector<std::string> input_names(const GridOptions& o) {
  std::vector<std::string> names{o.vmt, std::string(emisinv::kSeasonalFile)};
  for (int a = 1; a <= emisinv::kAreas; ++a) names.emplace_back(emisinv::kAreaFile[a]);
  return names;
}

std::string quoted(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n'\"\\$`") == std::string_view::npos)
    return std::string(arg);
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string history(Args args) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string h = std::string(when) + ": inventory grid";
  for (std::string_view a : args) h += " " + quoted(a);
  return h;
}

// A label of the region's tables without its padding.
std::string label(std::string_view padded) {
  const std::size_t from = padded.find_first_not_of(' ');
  return from == std::string_view::npos ? "" : std::string(padded.substr(from));
}

std::string travel_comment(bool all_states) {
  const std::string state = label(emisinv::kStateLabel[vmtrecord::kCountedState]);
  const std::string county = label(emisinv::kCountyLabel[vmtrecord::kExcludedCounty]);
  if (all_states)
    return "All travel of the domain (--all-states): every good record of every state and "
           "county, with its county's seasonal factor and its area's emission factors. More "
           "than emisinv reports, which counts state " +
           std::to_string(vmtrecord::kCountedState) + " without county " +
           std::to_string(vmtrecord::kExcludedCounty) + ".";
  return "The travel emisinv counts: records of state " + std::to_string(vmtrecord::kCountedState) +
         " (" + state + ") without county " + std::to_string(vmtrecord::kExcludedCounty) + " (" +
         county + "); summed over hours and cells the grid is the report's state total.";
}

}  // namespace

int grid_command(Args args) {
  // netCDF's deflate takes about 256 KB from zlib for every chunk it
  // writes; from the heap they are reused, where a fresh mapping each time
  // costs its page faults.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  GridOptions o;
  if (const int parsed = parse_grid_options(args, o); parsed != 0) return parsed < 0 ? 0 : parsed;

  // Every input must open: a missing one is reported here, before emisinv's
  // file layer would end the process.
  const std::vector<std::string> names = input_names(o);
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    const std::string path = (fs::path(o.dir) / name).string();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return fail("cannot read " + path + ": " + std::strerror(errno));
    std::fclose(file);
    for (const std::string& out : {o.netcdf, o.csv, o.map})
      if (!out.empty() && outputs::identity_of(out) == outputs::identity_of(path))
        return fail(out + " is an input; it would be overwritten");
    paths.push_back(path);
  }

  // The inputs' fingerprints are taken on a second thread while emisinv's
  // phases read the same files; the two share nothing until the join.
  std::vector<std::optional<FileDigest>> digests(paths.size());
  std::vector<int> digest_errors(paths.size(), 0);
  std::jthread hashing([&paths, &digests, &digest_errors] {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      digests[i] = digest_file(paths[i]);
      if (!digests[i]) digest_errors[i] = errno;
    }
  });

  std::unique_ptr<GridCrs> crs;
  if (!o.crs.empty()) {
    crs = std::make_unique<GridCrs>();
    std::string why;
    if (!make_grid_crs(o.crs, *crs, why)) return fail(why);
  }

  // Zero pages from the system: only the cells with travel are touched.
  const std::unique_ptr<GridSums, void (*)(void*)> sums(
      static_cast<GridSums*>(std::calloc(1, sizeof(GridSums))), std::free);
  if (!sums) return fail("no memory for the sums");
  const GridPassResult pass = fill_grid(o.dir, o.vmt, o.all_states, *sums);
  if (pass.status == 13 || pass.status == 33) {
    fail(pass.status == 13 ? "emission factors missing; nothing written"
                           : "bad data in the VMT file or the factors; nothing written");
    return pass.status;
  }
  if (pass.status != 0) return fail(pass.why);

  hashing.join();
  std::string sha256_lines;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!digests[i])
      return fail("cannot read " + paths[i] + ": " + std::strerror(digest_errors[i]));
    sha256_lines += digests[i]->sha256 + "  " + names[i] + "\n";
  }

  GridFile file;
  file.sums = sums.get();
  file.by_class = o.by_class;
  file.date = o.date;
  file.crs = crs.get();
  file.attributes = {
      {"title", "Hourly gridded VMT and emissions"},
      {"source", std::string("inventory ") + PROJECT_VERSION + " (inventory grid)"},
      {"history", history(args)},
      {"comment", travel_comment(o.all_states)},
      {"travel", o.all_states ? "all_states" : "counted"},
      {"input_sha256", sha256_lines},
  };

  // Each output written under a temporary name; all put in place only
  // when every one is complete. A failed command removes the temporaries.
  outputs::PendingOutput netcdf, csv;
  outputs::OutputFile map;
  std::string why;
  const auto cannot_create = [&why](const std::string& path) {
    return fail(path + ": cannot create: " + why);
  };
  if (!o.netcdf.empty() && !netcdf.open_by_name(o.netcdf, why)) return cannot_create(o.netcdf);
  if (!o.csv.empty() && !csv.open_by_name(o.csv, why)) return cannot_create(o.csv);
  if (!o.map.empty() && !map.open(o.map, why)) return cannot_create(o.map);
  if (!o.netcdf.empty() && !write_grid_netcdf(netcdf.path(), file, why)) return fail(why);
  if (!o.csv.empty() && !write_grid_csv(csv.path(), *sums, o.by_class, why)) return fail(why);
  if (!o.map.empty()) {
    const Quantity drawn = static_cast<Quantity>(o.map_quantity);
    const int hour = o.map_hour != 0 ? o.map_hour : peak_hour(*sums, drawn);
    write_grid_map(map, *sums, drawn, hour,
                   o.all_states ? std::string("all travel of the domain")
                                : "travel emisinv counts (state " +
                                      std::to_string(vmtrecord::kCountedState) + ", not county " +
                                      std::to_string(vmtrecord::kExcludedCounty) + ")");
    if (!map.finish(why)) return fail(o.map + ": " + why);
  }
  if (!netcdf.place(why) || !csv.place(why) || !map.place(why))
    return fail("cannot put an output in place: " + why);
  std::printf("%s: %ld of %ld records on the grid\n", o.netcdf.c_str(), pass.added, pass.records);
  return 0;
}

}  // namespace inventory
