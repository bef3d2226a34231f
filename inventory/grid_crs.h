// The coordinate reference system a user names for the grid (--crs): its
// WKT from PROJ, the CF grid-mapping parameters when CF names its
// projection, and the latitude and longitude of every cell centre.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "inventory/grid_sums.h"

namespace inventory {

struct GridCrs {
  std::string name;         // PROJ's name of the CRS
  std::string crs_wkt;      // WKT2 (2019)
  std::string spatial_ref;  // WKT1 as GDAL writes it
  // CF grid_mapping_name and its parameters; empty when CF has no name for
  // the projection (the WKT still says everything).
  std::string grid_mapping_name;
  std::vector<std::pair<std::string, double>> parameters;
  double lat[kGridY][kGridX];  // degrees north of each cell centre
  double lon[kGridY][kGridX];  // degrees east
};

// The grid's coordinates are kilometres in `definition` (an EPSG code, a
// PROJ string or WKT; a projected CRS). False, with the line that says why
// ("--crs 'EPSG:99999': PROJ knows no such CRS"), when PROJ cannot make it
// or it is not projected, or PROJ ran out of memory (then *out_of_memory).
// (Or when PROJ cannot be loaded; then *out_of_memory too, as the command
// fails the same way.) The cells are those of the cell rule with the offsets
// given (the region's; the built-in region's by default).
bool make_grid_crs(const std::string& definition, GridCrs& crs, std::string& why,
                   bool* out_of_memory = nullptr, float east_offset = 77.0f,
                   float north_offset = 858.0f);
// Its work, in the PROJ module (library_modules.h).
bool make_grid_crs_with_proj(const std::string& definition, GridCrs& crs, std::string& why,
                             bool* out_of_memory, float east_offset, float north_offset);

}  // namespace inventory
