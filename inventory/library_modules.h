// netCDF and PROJ, with the dozens of libraries they bring (HDF5, curl,
// SQLite, ...), are loaded only by the commands that use them: netCDF in
// inventory grid's writer process, PROJ for grid's --crs and links'
// --geojson. Every other command starts without them. Their code is in two
// modules that the program opens when first asked (beside it in the build
// tree, in LIBDIR/inventory when installed); the tests and fuzz targets
// link the same code in.
#pragma once

#include <string>

namespace inventory {

struct GridCrs;
struct GridFile;

// What the PROJ module does.
struct ProjFunctions {
  // grid_crs.h's make_grid_crs.
  bool (*make_grid_crs)(const std::string& definition, GridCrs& crs, std::string& why,
                        bool* out_of_memory, float east_offset, float north_offset);
  // The grid's kilometres in the projected CRS `crs` to WGS 84 longitude and
  // latitude: a transform, or null with the reason (and `out_of_memory` set
  // when PROJ ran out of memory).
  void* (*open_lon_lat)(const std::string& crs, std::string& why, bool& out_of_memory);
  bool (*lon_lat)(const void* transform, double east_km, double north_km, double& lon, double& lat);
  void (*close_lon_lat)(void* transform);
};

// What the netCDF module does: the whole grid file at `path`, in the
// process that calls it (grid_netcdf.h).
struct NetcdfFunctions {
  bool (*write_grid_file)(const std::string& path, const GridFile& file, std::string& why);
};

// The module's functions, loaded on the first call; null, with the reason,
// when the module cannot be loaded.
const ProjFunctions* proj_functions(std::string& why);
const NetcdfFunctions* netcdf_functions(std::string& why);

}  // namespace inventory

// Each module's one entry.
extern "C" const inventory::ProjFunctions* inventory_proj_functions();
extern "C" const inventory::NetcdfFunctions* inventory_netcdf_functions();
