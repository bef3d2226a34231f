// make_grid_crs through the PROJ module, loaded by the first --crs.
#include "inventory/grid_crs.h"
#include "inventory/library_modules.h"

namespace inventory {

bool make_grid_crs(const std::string& definition, GridCrs& crs, std::string& why,
                   bool* out_of_memory, float east_offset, float north_offset) {
  const ProjFunctions* proj = proj_functions(why);
  if (proj == nullptr) {
    why = "PROJ cannot be loaded: " + why;
    if (out_of_memory != nullptr) *out_of_memory = true;
    return false;
  }
  return proj->make_grid_crs(definition, crs, why, out_of_memory, east_offset, north_offset);
}

}  // namespace inventory
