// netcdf_floor: the least a netCDF-C program does to write what inventory
// grid's file holds, for bench/run's floor of that command: the five
// (time 24, y 41, x 33) float variables, deflate level 1 with shuffle,
// chunked one hour at a time, written hour by hour. No coordinates, no
// attributes: what is left is the library's start, the compression and the
// writes.
//
//   netcdf_floor --extract GRID.nc RAW   the five variables of a grid file
//                                        as raw floats (once, untimed)
//   netcdf_floor RAW OUT.nc              writes them (the timed floor)
//
// The values are the grid file's own, so that the deflate works on the
// same bytes.
#include <netcdf.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kHours = 24, kNorth = 41, kEast = 33, kVariables = 5;
constexpr const char* kNames[kVariables] = {"VMT", "VHT", "CO", "NMHC", "NOX"};
constexpr std::size_t kValues = std::size_t{kVariables} * kHours * kNorth * kEast;

float values[kVariables][kHours][kNorth][kEast];

bool ok(int status, const char* what) {
  if (status == NC_NOERR) return true;
  std::fprintf(stderr, "netcdf_floor: %s: %s\n", what, nc_strerror(status));
  return false;
}

int extract(const char* grid, const char* raw) {
  int ncid = 0;
  if (!ok(nc_open(grid, NC_NOWRITE, &ncid), grid)) return 1;
  for (int v = 0; v < kVariables; ++v) {
    int var = 0;
    if (!ok(nc_inq_varid(ncid, kNames[v], &var), kNames[v]) ||
        !ok(nc_get_var_float(ncid, var, &values[v][0][0][0]), kNames[v]))
      return 1;
  }
  nc_close(ncid);
  std::FILE* out = std::fopen(raw, "wb");
  if (out == nullptr || std::fwrite(values, sizeof(float), kValues, out) != kValues ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "netcdf_floor: cannot write %s\n", raw);
    return 1;
  }
  return 0;
}

int write(const char* raw, const char* path) {
  std::FILE* in = std::fopen(raw, "rb");
  if (in == nullptr || std::fread(values, sizeof(float), kValues, in) != kValues) {
    std::fprintf(stderr, "netcdf_floor: cannot read %s\n", raw);
    return 1;
  }
  std::fclose(in);
  int ncid = 0, dims[3], vars[kVariables];
  if (!ok(nc_create(path, NC_CLOBBER | NC_NETCDF4 | NC_CLASSIC_MODEL, &ncid), path) ||
      !ok(nc_def_dim(ncid, "time", kHours, &dims[0]), "time") ||
      !ok(nc_def_dim(ncid, "y", kNorth, &dims[1]), "y") ||
      !ok(nc_def_dim(ncid, "x", kEast, &dims[2]), "x"))
    return 1;
  const std::size_t chunk[] = {1, kNorth, kEast};
  for (int v = 0; v < kVariables; ++v)
    if (!ok(nc_def_var(ncid, kNames[v], NC_FLOAT, 3, dims, &vars[v]), kNames[v]) ||
        !ok(nc_def_var_fill(ncid, vars[v], NC_NOFILL, nullptr), "fill") ||
        !ok(nc_def_var_deflate(ncid, vars[v], 1, 1, 1), "deflate") ||
        !ok(nc_def_var_chunking(ncid, vars[v], NC_CHUNKED, chunk), "chunking"))
      return 1;
  if (!ok(nc_enddef(ncid), "enddef")) return 1;
  for (int v = 0; v < kVariables; ++v)
    for (int h = 0; h < kHours; ++h) {
      const std::size_t start[] = {static_cast<std::size_t>(h), 0, 0};
      const std::size_t count[] = {1, kNorth, kEast};
      if (!ok(nc_put_vara_float(ncid, vars[v], start, count, &values[v][h][0][0]), kNames[v]))
        return 1;
    }
  return ok(nc_close(ncid), "close") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--extract") == 0) return extract(argv[2], argv[3]);
  if (argc == 3 && argv[1][0] != '-') return write(argv[1], argv[2]);
  std::fputs("usage: netcdf_floor --extract GRID.nc RAW | netcdf_floor RAW OUT.nc\n", stderr);
  return 2;
}
