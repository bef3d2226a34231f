#include "inventory/links_geojson.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "inventory/library_modules.h"
#include "inventory/links_table.h"

namespace inventory {

namespace {

using json = nlohmann::ordered_json;

// A real value as the table shows it: rounded to hundredths.
json hundredths_of(double v) {
  if (!std::isfinite(v)) return nullptr;  // JSON has no infinity
  return std::fabs(v) < 9.0e13 ? static_cast<double>(std::llround(v * 100.0)) / 100.0 : v;
}

json properties(const LinkRow& r) {
  json p = json::object();
  const auto name = [](Column c) { return std::string(kColumnNames[c]); };
  const auto either = [](bool has, const json& value) { return has ? value : json(nullptr); };
  p[name(col_record)] = r.record;
  p[name(col_anode)] = r.anode;
  p[name(col_bnode)] = r.bnode;
  p[name(col_facility_read)] = r.facility_read;
  p[name(col_facility)] = either(r.stored, r.facility);
  p[name(col_area_type)] = r.area;
  p[name(col_zone)] = r.zone;
  p[name(col_lanes)] = r.lanes;
  p[name(col_capacity)] = either(r.stored, hundredths_of(r.capacity));
  p[name(col_volume)] = hundredths_of(r.volume);
  p[name(col_factored_volume)] = either(r.derived, hundredths_of(r.factored_volume));
  p[name(col_county)] = either(r.derived, r.county);
  p[name(col_state)] = either(r.derived, r.state);
  p[name(col_class)] = either(r.derived, r.fclass);
  p[name(col_distance)] = hundredths_of(r.distance);
  p[name(col_status)] = std::string(status_token(r.status));
  p[name(col_reason)] = either(r.reason != RowReason::none, std::string(reason_token(r.reason)));
  p[name(col_segments)] = r.segments;
  p[name(col_cells_outside)] = r.cells_outside;
  p[name(col_records)] = r.records;
  p[name(col_daily_vmt)] = static_cast<double>(r.pvmt) / 100.0;
  p[name(col_daily_vehicle_hours)] = hundredths_of(r.vehicle_hours);
  p[name(col_warning)] = either(r.records_outside_grid > 0, std::string(warning_token(r)));
  p[name(col_records_outside_reported_grid)] = r.records_outside_grid;
  return p;
}

}  // namespace

GridToLonLat::~GridToLonLat() {
  if (transform_ != nullptr) proj_->close_lon_lat(transform_);
}

bool GridToLonLat::open(const std::string& crs, std::string& why) {
  proj_ = proj_functions(why);
  if (proj_ == nullptr) {
    why = "PROJ cannot be loaded: " + why;
    return false;
  }
  transform_ = proj_->open_lon_lat(crs, why, out_of_memory_);
  return transform_ != nullptr;
}

bool GridToLonLat::lon_lat(double east_km, double north_km, double& lon, double& lat) const {
  return proj_->lon_lat(transform_, east_km, north_km, lon, lat);
}

GeoJsonCounts write_links_geojson(outputs::OutputFile& out, std::span<const LinkRow> rows,
                                  const GridToLonLat& transform) {
  GeoJsonCounts counts;
  out.put("{\"type\":\"FeatureCollection\",\"features\":[\n");
  for (const LinkRow& r : rows) {
    if (!r.stored) continue;
    json feature = {{"type", "Feature"}};
    double lon_a = 0, lat_a = 0, lon_b = 0, lat_b = 0;
    if (r.has_a && r.has_b && transform.lon_lat(r.ax, r.ay, lon_a, lat_a) &&
        transform.lon_lat(r.bx, r.by, lon_b, lat_b)) {
      feature["geometry"] = {{"type", "LineString"},
                             {"coordinates", {{lon_a, lat_a}, {lon_b, lat_b}}}};
    } else {
      feature["geometry"] = nullptr;
      ++counts.without_geometry;
    }
    feature["properties"] = properties(r);
    if (counts.features > 0) out.put(",\n");
    out.put(feature.dump());
    ++counts.features;
  }
  out.put("\n]}\n");
  return counts;
}

}  // namespace inventory
