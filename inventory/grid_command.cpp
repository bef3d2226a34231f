// inventory grid: each hour's VMT, vehicle-hours and emissions by grid
// cell, from emisinv's own reading and record figures, as netCDF and CSV.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emisinv/region.h"
#include "emisinv/run_flags.h"
#include "emisinv/run_state.h"
#include "inventory/commands.h"
#include "inventory/dir_region.h"
#include "inventory/grid_crs.h"
#include "inventory/grid_csv.h"
#include "inventory/grid_digests.h"
#include "inventory/grid_map.h"
#include "inventory/grid_netcdf.h"
#include "inventory/grid_options.h"
#include "inventory/grid_pass.h"
#include "inventory/grid_sums.h"
#include "inventory/program_ends.h"
#include "inventory/special_files.h"
#include "outputs/output_file.h"
#include "project_version.h"
#include "region/region_file.h"
#include "vmtrecord/record_rules.h"

namespace inventory {
namespace {

namespace fs = std::filesystem;

int fail(const std::string& why) {
  std::fprintf(stderr, "inventory grid: %s\n", why.c_str());
  return kFailed;
}

int refuse(const std::string& why) {
  std::fprintf(stderr, "inventory grid: %s\n", why.c_str());
  return kRefused;
}

// The inputs in the order emisinv opens them.
std::vector<std::string> input_names(const GridOptions& o, const region::Region& r,
                                     bool has_region) {
  std::vector<std::string> names{o.vmt, std::string(emisinv::kSeasonalFile)};
  for (int a = 1; a <= r.areas; ++a) names.emplace_back(r.area_file[a].view());
  if (has_region) names.emplace_back(region::kRegionFile);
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

std::string travel_comment(bool all_states, const region::Region& r) {
  const std::string state(region::name_of(r.state_label[r.counted_state]));
  const std::string county(region::name_of(r.county_label[r.excluded_county]));
  if (all_states)
    return "All travel of the domain (--all-states): every good record of every state and "
           "county, with its county's seasonal factor and its area's emission factors. More "
           "than emisinv reports, which counts state " +
           std::to_string(r.counted_state) + " without county " +
           std::to_string(r.excluded_county) + ".";
  return "The travel emisinv counts: records of state " + std::to_string(r.counted_state) + " (" +
         state + ") without county " + std::to_string(r.excluded_county) + " (" + county +
         "); summed over hours and cells the grid gives the report's state totals, "
         "to a relative 6e-8 (the values are single precision).";
}

// The inputs by name and by path in DIR, in the order emisinv opens them.
struct GridInputs {
  std::vector<std::string> names;
  std::vector<std::string> paths;
};

// Every input must be a regular file that opens: a missing one is reported
// here, before emisinv's file layer would end the pass. Each is read twice,
// by the pass and for its SHA-256, so a pipe or a device (whose bytes
// cannot be read twice) is refused. 0, or the command's status.
int check_inputs(const GridOptions& o, const region::Region& r, bool has_region, GridInputs& in) {
  in.names = input_names(o, r, has_region);
  for (const std::string& name : in.names) {
    const std::string path = (fs::path(o.dir) / name).string();
    if (const std::string kind = special_kind(path); !kind.empty())
      return refuse(path + " is not a regular file (" + kind +
                    "): each input is read twice, for the grid and for its SHA-256");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return refuse("cannot read " + path + ": " + std::strerror(errno));
    std::fclose(file);
    for (const std::string& out : {o.netcdf, o.csv, o.map})
      if (!out.empty() && outputs::identity_of(out) == outputs::identity_of(path))
        return refuse(out + " is an input; it would be overwritten");
    in.paths.push_back(path);
  }
  return 0;
}

// netCDF-4 seeks in the file it writes: a pipe or a device cannot take it
// (the CSV and the picture can). 0, or the command's status.
int check_outputs(const GridOptions& o) {
  const std::string kind = special_kind(o.netcdf);
  if (kind.empty() || kind == "a directory") return 0;  // a directory: refused at the open
  return refuse("-o " + o.netcdf + " is " + kind +
                ": a netCDF file must be a regular file (--csv and --map can write to a pipe "
                "or a device)");
}

// The CRS of --crs, else the region's, if any: 0, or the command's status
// after its line.
int load_crs(const GridOptions& o, const region::Region& r, std::unique_ptr<GridCrs>& crs) {
  const std::string definition = o.crs.empty() ? std::string(r.crs()) : o.crs;
  if (definition.empty()) return kDone;
  crs = std::make_unique<GridCrs>();
  std::string why;
  bool out_of_memory = false;
  if (make_grid_crs(definition, *crs, why, &out_of_memory, r.east_offset(), r.north_offset()))
    return kDone;
  return out_of_memory ? fail(why) : refuse(why);
}

std::unique_ptr<GridSums, void (*)(void*)> zero_sums() {
  // The netCDF writer's, started now so that it loads its library while
  // the pass runs; else zero pages from the system. Only the cells with
  // travel are touched.
  if (GridSums* shared = start_grid_writer()) return {shared, [](void*) {}};
  return {static_cast<GridSums*>(std::calloc(1, sizeof(GridSums))), std::free};
}

// The pass's own ending, as emisinv ends: its lines are on standard error.
int pass_failed(int status) {
  fail(status == emisinv::kFactorErrorCode
           ? "emission factors missing; nothing written"
           : "bad data in the VMT file or the factors; nothing written");
  return status;
}

GridFile describe(Args args, const GridOptions& o, const region::Region& r, const GridSums& sums,
                  const GridCrs* crs, const std::string& sha256_lines) {
  GridFile file;
  file.east_offset = r.east_offset();
  file.north_offset = r.north_offset();
  file.sums = &sums;
  file.by_class = o.by_class;
  file.date = o.date;
  file.crs = crs;
  file.attributes = {
      {"title", "Hourly gridded VMT and emissions"},
      {"source", std::string("inventory ") + PROJECT_VERSION + " (inventory grid)"},
      {"history", history(args)},
      {"comment", travel_comment(o.all_states, r)},
      {"travel", o.all_states ? "all_states" : "counted"},
      {"input_sha256", sha256_lines},
  };
  return file;
}

std::string map_subtitle(bool all_states, const region::Region& r) {
  return all_states ? std::string("all travel of the domain")
                    : "travel emisinv counts (state " + std::to_string(r.counted_state) +
                          ", not county " + std::to_string(r.excluded_county) + ")";
}

// Each output written under a temporary name; all put in place only when
// every one is complete. A failure names the output (never its temporary)
// and the reason; the temporaries are removed as the outputs go out of
// scope. 0, or the command's status.
int write_outputs(const GridOptions& o, const region::Region& r, const GridFile& file) {
  outputs::PendingOutput netcdf, csv;
  outputs::OutputFile map;
  std::string why;
  const auto cannot = [&why](const char* what, const std::string& target) {
    return fail(target + ": cannot " + what + ": " + why);
  };
  if (!netcdf.open_by_name(o.netcdf, why)) return cannot("create", o.netcdf);
  if (!o.csv.empty() && !csv.open_by_name(o.csv, why)) return cannot("create", o.csv);
  if (!o.map.empty() && !map.open(o.map, why)) return cannot("create", o.map);
  if (!write_grid_netcdf(netcdf.path(), file, why)) return cannot("write", o.netcdf);
  if (!o.csv.empty() && !write_grid_csv(csv.path(), *file.sums, o.by_class, why))
    return cannot("write", o.csv);
  if (!o.map.empty()) {
    const Quantity drawn = static_cast<Quantity>(o.map_quantity);
    const int hour = o.map_hour != 0 ? o.map_hour : peak_hour(*file.sums, drawn);
    write_grid_map(map, *file.sums, drawn, hour, map_subtitle(o.all_states, r));
    if (!map.finish(why)) return cannot("write", o.map);
  }
  if (!netcdf.place(why) || !csv.place(why) || !map.place(why))
    return fail("cannot put an output in place: " + why);
  return 0;
}

// The command once its inputs and outputs are known to be usable; emisinv's
// phases run here, with their ends returned (program_ends.h).
int make_grid(Args args, const GridOptions& o, const region::Region& r, const GridInputs& in,
              const GridCrs* crs) {
  // The writer forks before any thread starts.
  const auto sums = zero_sums();
  GridDigests digests(in.paths);
  const auto run = std::make_unique<emisinv::RunState>();
  if (!sums) return fail("no memory for the sums");
  run->region = r;
  run->factors = emisinv::EmissionFactors(r);
  const GridPassResult pass = fill_grid(o.dir, o.vmt, o.all_states, *run, *sums);
  if (pass.status != 0) return pass_failed(pass.status);
  std::string sha256_lines, why;
  if (!digests.finish(in.names, sha256_lines, why)) return fail(why);
  if (const int status = write_outputs(o, r, describe(args, o, r, *sums, crs, sha256_lines));
      status != 0)
    return status;
  std::printf("%s: %ld of %ld records on the grid\n", o.netcdf.c_str(), pass.added, pass.records);
  return 0;
}

}  // namespace

int grid_command(Args args) {
  GridOptions o;
  if (const int parsed = parse_grid_options(args, o); parsed != 0)
    return parsed < 0 ? kDone : parsed;
  bool has_region = false;
  region::Parsed found;
  if (!read_dir_region("grid", o.dir, found, has_region)) return kFailed;
  GridInputs in;
  if (const int refused = check_inputs(o, found.region, has_region, in); refused != 0)
    return refused;
  if (const int refused = check_outputs(o); refused != 0) return refused;
  std::unique_ptr<GridCrs> crs;
  if (const int refused = load_crs(o, found.region, crs); refused != 0) return refused;
  return with_program_ends_returned(
      [&] { return make_grid(args, o, found.region, in, crs.get()); });
}

}  // namespace inventory
