// inventory links' GeoJSON coordinates: the grid's kilometres, as the
// easting and northing of a projected CRS, to WGS 84 through PROJ. Part of
// the PROJ module (library_modules.h).
#include "inventory/links_lon_lat.h"

#include <proj.h>

#include <cerrno>
#include <cmath>
#include <new>

#include "inventory/user_crs.h"

namespace inventory {

namespace {

struct LonLat {
  PJ_CONTEXT* ctx = nullptr;
  PJ* to_wgs84 = nullptr;
  double metres_per_unit = 1.0;  // of the CRS's axes
  ProjLog log;                   // PROJ's messages; the context ends before it
};

// The projected CRS itself, or the horizontal part of a compound one (a
// new object); null for any other. `crs` stays the caller's.
PJ* projected_part(PJ_CONTEXT* ctx, PJ* crs) {
  if (proj_get_type(crs) == PJ_TYPE_PROJECTED_CRS) return crs;
  if (proj_get_type(crs) != PJ_TYPE_COMPOUND_CRS) return nullptr;
  PJ* horizontal = proj_crs_get_sub_crs(ctx, crs, 0);
  if (horizontal != nullptr && proj_get_type(horizontal) == PJ_TYPE_PROJECTED_CRS)
    return horizontal;
  if (horizontal != nullptr) proj_destroy(horizontal);
  return nullptr;
}

bool set_up(LonLat& t, const std::string& crs, std::string& why) {
  t.ctx = proj_context_create();
  if (t.ctx == nullptr) {
    why = "PROJ cannot start";
    return false;
  }
  t.log.listen(t.ctx);
  PJ* const made = create_user_crs(t.ctx, t.log, crs, why);
  if (made == nullptr) return false;
  PJ* source = projected_part(t.ctx, made);
  if (source == nullptr) {
    why = crs_problem(crs, not_projected(made));
    proj_destroy(made);
    return false;
  }
  if (source != made) proj_destroy(made);
  // The grid gives metres; the CRS's axes may count in another unit.
  if (PJ* cs = proj_crs_get_coordinate_system(t.ctx, source); cs != nullptr) {
    double factor = 1.0;
    if (proj_cs_get_axis_info(t.ctx, cs, 0, nullptr, nullptr, nullptr, &factor, nullptr, nullptr,
                              nullptr) &&
        factor > 0.0)
      t.metres_per_unit = factor;
    proj_destroy(cs);
  }
  PJ* wgs84 = proj_create(t.ctx, "EPSG:4326");
  PJ* op = wgs84 != nullptr ? proj_create_crs_to_crs_from_pj(t.ctx, source, wgs84, nullptr, nullptr)
                            : nullptr;
  proj_destroy(source);
  if (wgs84 != nullptr) proj_destroy(wgs84);
  if (op == nullptr) {
    const std::string says = what_proj_says(t.ctx, t.log);
    why = crs_problem(crs, "PROJ finds no way from it to WGS 84" +
                               (says.empty() ? std::string() : " (" + says + ")"));
    return false;
  }
  // Easting, northing in; longitude, latitude out, as RFC 7946 orders them.
  t.to_wgs84 = proj_normalize_for_visualization(t.ctx, op);
  proj_destroy(op);
  if (t.to_wgs84 == nullptr) {
    why = crs_problem(crs, "PROJ cannot order its axes");
    return false;
  }
  return true;
}

}  // namespace

void close_lon_lat(void* transform) {
  LonLat* t = static_cast<LonLat*>(transform);
  if (t == nullptr) return;
  if (t->to_wgs84 != nullptr) proj_destroy(t->to_wgs84);
  if (t->ctx != nullptr) proj_context_destroy(t->ctx);
  delete t;
}

void* open_lon_lat(const std::string& crs, std::string& why, bool& out_of_memory) {
  LonLat* t = new (std::nothrow) LonLat;
  if (t == nullptr) {
    out_of_memory = true;
    why = crs_problem(crs, "not enough memory for PROJ to set it up");
    return nullptr;
  }
  // PROJ says only that it failed: a failure after the system refused
  // memory, or after PROJ said it ran out, is that.
  errno = 0;
  if (set_up(*t, crs, why)) return t;
  out_of_memory = errno == ENOMEM || t->log.out_of_memory();
  if (out_of_memory) why = crs_problem(crs, "not enough memory for PROJ to set it up");
  close_lon_lat(t);
  return nullptr;
}

bool lon_lat(const void* transform, double east_km, double north_km, double& lon, double& lat) {
  const LonLat& t = *static_cast<const LonLat*>(transform);
  if (!std::isfinite(east_km) || !std::isfinite(north_km)) return false;
  PJ_COORD c = proj_coord(east_km * 1000.0 / t.metres_per_unit,
                          north_km * 1000.0 / t.metres_per_unit, 0.0, 0.0);
  proj_errno_reset(t.to_wgs84);
  c = proj_trans(t.to_wgs84, PJ_FWD, c);
  lon = c.xy.x;
  lat = c.xy.y;
  return proj_errno(t.to_wgs84) == 0 && std::isfinite(lon) && std::isfinite(lat) &&
         std::fabs(lat) <= 90.0 && std::fabs(lon) <= 540.0;
}

}  // namespace inventory
