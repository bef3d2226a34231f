// The PROJ module's entry: grid's CRS and links' GeoJSON coordinates.
#include "inventory/grid_crs.h"
#include "inventory/library_modules.h"
#include "inventory/links_lon_lat.h"

namespace {

constexpr inventory::ProjFunctions kProj = {
    inventory::make_grid_crs_with_proj,
    inventory::open_lon_lat,
    inventory::lon_lat,
    inventory::close_lon_lat,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const inventory::ProjFunctions*
inventory_proj_functions() {
  return &kProj;
}
