/*
 * Turns stored links into one GeoJSON FeatureCollection and holds the PROJ transform that places
 * them. GridToLonLat::open must succeed before lon_lat is called: it leaves behind the operation
 * to WGS 84 and the length of the CRS's unit, which lon_lat applies to each point.
 * write_links_geojson goes through the rows once, sends both ends of a link through lon_lat and
 * writes a null geometry when either cannot be placed. Each feature is serialized and put out by
 * itself, not gathered into one JSON document first.
 */
#include "inventory/links_geojson.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "inventory/links_table.h"
#include "inventory/user_crs.h"

namespace inventory {

namespace {

using json = nlohmann::ordered_json;

// The projected CRS itself, or the horizontal part of a compound one (a
// new object); null for any other. `crs` stays the caller's.
PJ* projected_part(PJ_CONTEXT* ctx, PJ* crs) {
  if (proj_get_type(crs) == PJ_TYPE_PROJECTED_CRS) return crs;
  if (proj_get_type(crs) != PJ_TYPE_COMPOUND_CRS) return nullptr;
  PJ* horizontal = proj_crs_get_sub_crs(ctx, crs, 0);
  if (horizontal != nullptr && proj_get_type(horizontal) == PJ_TYPE_PROJECTED_CRS)
    return horizontal;
  // The horizontal part can be geographic, in longitude and latitude; that new object is freed
  // here because the caller gets only null.
  if (horizontal != nullptr) proj_destroy(horizontal);
  return nullptr;
}

// A real value as the table shows it: rounded to hundredths.
json hundredths_of(double v) {
  if (!std::isfinite(v)) return nullptr;  // JSON has no infinity
  // 2.718 becomes 271.8, then 272, then 2.72. Below 9.0e13 the product stays under 2^53, where a
  // double holds every integer exactly; above it neighbouring doubles are already more than 0.01
  // apart, so the value is left alone.
  return std::fabs(v) < 9.0e13 ? static_cast<double>(std::llround(v * 100.0)) / 100.0 : v;
}

// Keys come from kColumnNames and keep the order of these assignments, since the json type is the
// ordered one.
json properties(const LinkRow& r) {
  json p = json::object();
  const auto name = [](Column c) { return std::string(kColumnNames[c]); };
  // `value` is worked out before the test, so the token functions are called even for rows that
  // end up with null.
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
  // pvmt counts hundredths: 12345 is written as 123.45.
  p[name(col_daily_vmt)] = static_cast<double>(r.pvmt) / 100.0;
  p[name(col_daily_vehicle_hours)] = hundredths_of(r.vehicle_hours);
  p[name(col_warning)] = either(r.records_outside_grid > 0, std::string(warning_token(r)));
  p[name(col_records_outside_reported_grid)] = r.records_outside_grid;
  return p;
}

}  // namespace

// The transform goes before the context it was made in. Either may be null after an open that
// failed part way.
GridToLonLat::~GridToLonLat() {
  if (to_wgs84_ != nullptr) proj_destroy(to_wgs84_);
  if (ctx_ != nullptr) proj_context_destroy(ctx_);
}

bool GridToLonLat::open(const std::string& crs, std::string& why) {
  // PROJ says only that it failed: a failure after the system refused
  // memory, or after PROJ said it ran out, is that.
  errno = 0;
  const bool opened = set_up(crs, why);
  // errno is looked at only after a failure, since calls that succeed may also leave it set. The
  // memory message replaces whatever reason set_up gave.
  if (!opened && (errno == ENOMEM || log_.out_of_memory())) {
    out_of_memory_ = true;
    why = crs_problem(crs, "not enough memory for PROJ to set it up");
  }
  return opened;
}

// Early returns leave ctx_ to the destructor; the local PJ objects are freed on each path.
bool GridToLonLat::set_up(const std::string& crs, std::string& why) {
  ctx_ = proj_context_create();
  if (ctx_ == nullptr) {
    why = "PROJ cannot start";
    return false;
  }
  // Listening starts before the CRS is created, so that messages about a bad definition are
  // caught.
  log_.listen(ctx_);
  PJ* const made = create_user_crs(ctx_, log_, crs, why);
  if (made == nullptr) return false;
  PJ* source = projected_part(ctx_, made);
  if (source == nullptr) {
    // not_projected reads `made`, so the reason is built before it is destroyed.
    why = crs_problem(crs, not_projected(made));
    proj_destroy(made);
    return false;
  }
  // For a plain projected CRS both pointers are the same object, which is still needed.
  if (source != made) proj_destroy(made);
  // The grid gives metres; the CRS's axes may count in another unit.
  if (PJ* cs = proj_crs_get_coordinate_system(ctx_, source); cs != nullptr) {
    // Only the first axis is asked, and its unit is used for both. If PROJ gives no usable factor,
    // metres are assumed.
    double factor = 1.0;
    if (proj_cs_get_axis_info(ctx_, cs, 0, nullptr, nullptr, nullptr, &factor, nullptr, nullptr,
                              nullptr) &&
        factor > 0.0)
      metres_per_unit_ = factor;
    proj_destroy(cs);
  }
  PJ* wgs84 = proj_create(ctx_, "EPSG:4326");
  PJ* op = wgs84 != nullptr ? proj_create_crs_to_crs_from_pj(ctx_, source, wgs84, nullptr, nullptr)
                            : nullptr;
  proj_destroy(source);
  if (wgs84 != nullptr) proj_destroy(wgs84);
  if (op == nullptr) {
    const std::string says = what_proj_says(ctx_, log_);
    why = crs_problem(crs, "PROJ finds no way from it to WGS 84" +
                               (says.empty() ? std::string() : " (" + says + ")"));
    return false;
  }
  // Easting, northing in; longitude, latitude out, as RFC 7946 orders them.
  to_wgs84_ = proj_normalize_for_visualization(ctx_, op);
  proj_destroy(op);
  if (to_wgs84_ == nullptr) {
    why = crs_problem(crs, "PROJ cannot order its axes");
    return false;
  }
  return true;
}

bool GridToLonLat::lon_lat(double east_km, double north_km, double& lon, double& lat) const {
  if (!std::isfinite(east_km) || !std::isfinite(north_km)) return false;
  // With a unit of 0.3048 m, 3.048 km is 3048 m, or 10000 units.
  PJ_COORD c = proj_coord(east_km * 1000.0 / metres_per_unit_, north_km * 1000.0 / metres_per_unit_,
                          0.0, 0.0);
  // The error state stays on the object, so without the reset one bad point could make later good
  // ones fail.
  proj_errno_reset(to_wgs84_);
  c = proj_trans(to_wgs84_, PJ_FWD, c);
  lon = c.xy.x;
  lat = c.xy.y;
  // lon and lat have been overwritten even when this is false, so callers must go by the result.
  return proj_errno(to_wgs84_) == 0 && std::isfinite(lon) && std::isfinite(lat) &&
         std::fabs(lat) <= 90.0 && std::fabs(lon) <= 540.0;
}

GeoJsonCounts write_links_geojson(outputs::OutputFile& out, std::span<const LinkRow> rows,
                                  const GridToLonLat& transform) {
  GeoJsonCounts counts;
  out.put("{\"type\":\"FeatureCollection\",\"features\":[\n");
  for (const LinkRow& r : rows) {
    // Links not stored get no feature and are not counted.
    if (!r.stored) continue;
    json feature = {{"type", "Feature"}};
    double lon_a = 0, lat_a = 0, lon_b = 0, lat_b = 0;
    if (r.has_a && r.has_b && transform.lon_lat(r.ax, r.ay, lon_a, lat_a) &&
        transform.lon_lat(r.bx, r.by, lon_b, lat_b)) {
      // The JSON library reads a braced list of pairs that start with a string as an object; the
      // coordinates start with numbers and so become nested arrays.
      feature["geometry"] = {{"type", "LineString"},
                             {"coordinates", {{lon_a, lat_a}, {lon_b, lat_b}}}};
    } else {
      // The feature is kept with a null geometry, which GeoJSON allows, so its properties are not
      // lost.
      feature["geometry"] = nullptr;
      ++counts.without_geometry;
    }
    feature["properties"] = properties(r);
    // The separator goes before every feature but the first, so no comma trails and an empty list
    // is still valid JSON.
    if (counts.features > 0) out.put(",\n");
    out.put(feature.dump());
    ++counts.features;
  }
  out.put("\n]}\n");
  return counts;
}

}  // namespace inventory
