// GIS features of inventory links: one GeoJSON (RFC 7946) LineString
// feature per stored link, with the table's fields as properties, in WGS 84
// longitude and latitude. The grid's kilometres are taken as the easting and
// northing of a projected CRS that the user names (metres = km x 1000) and
// transformed with PROJ.
#pragma once

#include <proj.h>

#include <span>
#include <string>

#include "inventory/links_row.h"
#include "inventory/user_crs.h"
#include "outputs/output_file.h"

namespace inventory {

class GridToLonLat {
 public:
  GridToLonLat() = default;
  GridToLonLat(const GridToLonLat&) = delete;
  GridToLonLat& operator=(const GridToLonLat&) = delete;
  ~GridToLonLat();

  // `crs`: an EPSG code ("EPSG:26918"), WKT or a PROJ string. False, with
  // the line that says why ("--crs 'EPSG:99999': PROJ knows no such CRS"),
  // when it is not a projected CRS PROJ can transform to WGS 84, or when
  // PROJ ran out of memory (then out_of_memory()).
  bool open(const std::string& crs, std::string& why);
  bool out_of_memory() const { return out_of_memory_; }
  // False when PROJ cannot transform the point.
  bool lon_lat(double east_km, double north_km, double& lon, double& lat) const;

 private:
  bool set_up(const std::string& crs, std::string& why);

  PJ_CONTEXT* ctx_ = nullptr;
  PJ* to_wgs84_ = nullptr;
  double metres_per_unit_ = 1.0;  // of the CRS's axes
  ProjLog log_;                   // PROJ's messages; the context ends before it
  bool out_of_memory_ = false;
};

struct GeoJsonCounts {
  long features = 0;
  long without_geometry = 0;  // a node without card, or a point PROJ cannot take
};

GeoJsonCounts write_links_geojson(outputs::OutputFile& out, std::span<const LinkRow> rows,
                                  const GridToLonLat& transform);

}  // namespace inventory
