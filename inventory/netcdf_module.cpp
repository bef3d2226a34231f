// The netCDF module's entry: the grid file, written by inventory grid's
// writer process.
#include "inventory/grid_netcdf.h"
#include "inventory/library_modules.h"

namespace {

constexpr inventory::NetcdfFunctions kNetcdf = {inventory::write_grid_file};

}  // namespace

extern "C" __attribute__((visibility("default"))) const inventory::NetcdfFunctions*
inventory_netcdf_functions() {
  return &kNetcdf;
}
