// The PROJ module's transform for inventory links (ProjFunctions in
// library_modules.h).
#pragma once

#include <string>

namespace inventory {

void* open_lon_lat(const std::string& crs, std::string& why, bool& out_of_memory);
bool lon_lat(const void* transform, double east_km, double north_km, double& lon, double& lat);
void close_lon_lat(void* transform);

}  // namespace inventory
