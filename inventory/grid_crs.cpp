#include "inventory/grid_crs.h"

#include <proj.h>
#include <proj_experimental.h>  // proj_crs_alter_cs_linear_unit, in the C API since PROJ 6

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "inventory/grid_cells.h"
#include "inventory/user_crs.h"

namespace inventory {
namespace {

struct PjFree {
  void operator()(PJ* p) const { proj_destroy(p); }
};
using Pj = std::unique_ptr<PJ, PjFree>;

struct CtxFree {
  void operator()(PJ_CONTEXT* c) const { proj_context_destroy(c); }
};

// A failure of PROJ's past the CRS's making, with what PROJ says of it.
std::string cannot(const std::string& definition, PJ_CONTEXT* ctx, const ProjLog& log,
                   const std::string& what) {
  const std::string says = what_proj_says(ctx, log);
  return crs_problem(definition, "PROJ cannot " + what + (says.empty() ? "" : " (" + says + ")"));
}

// CF's names for the parameters of a transverse Mercator, by EPSG code;
// `length` ones are shown in the grid's unit (km), like x and y.
struct CfParameter {
  const char* epsg_code;
  const char* cf_name;
  enum { angle, length, scale } kind;
};
constexpr CfParameter kTransverseMercator[] = {
    {"8801", "latitude_of_projection_origin", CfParameter::angle},
    {"8802", "longitude_of_central_meridian", CfParameter::angle},
    {"8805", "scale_factor_at_central_meridian", CfParameter::scale},
    {"8806", "false_easting", CfParameter::length},
    {"8807", "false_northing", CfParameter::length},
};

void add_cf_mapping(PJ_CONTEXT* ctx, const PJ* crs, GridCrs& out) {
  Pj op(proj_crs_get_coordoperation(ctx, crs));
  if (!op) return;
  const char *method = nullptr, *auth = nullptr, *code = nullptr;
  if (!proj_coordoperation_get_method_info(ctx, op.get(), &method, &auth, &code)) return;
  if (!auth || !code || std::strcmp(auth, "EPSG") != 0 || std::strcmp(code, "9807") != 0) return;
  out.grid_mapping_name = "transverse_mercator";
  const int count = proj_coordoperation_get_param_count(ctx, op.get());
  for (const CfParameter& p : kTransverseMercator) {
    for (int i = 0; i < count; ++i) {
      const char *name, *pauth, *pcode, *value_string, *unit_name, *unit_auth, *unit_code,
          *unit_category;
      double value, factor;
      if (!proj_coordoperation_get_param(ctx, op.get(), i, &name, &pauth, &pcode, &value,
                                         &value_string, &factor, &unit_name, &unit_auth, &unit_code,
                                         &unit_category) ||
          !pcode || std::strcmp(pcode, p.epsg_code) != 0)
        continue;
      double shown = value;
      const bool degrees = unit_name && std::strcmp(unit_name, "degree") == 0;
      if (p.kind == CfParameter::angle && !degrees)
        shown = value * factor * 180.0 / std::numbers::pi;
      if (p.kind == CfParameter::length) shown = value * factor / 1000.0;
      out.parameters.emplace_back(p.cf_name, shown);
    }
  }
}

bool make_in_context(PJ_CONTEXT* ctx, const ProjLog& log, const std::string& definition,
                     GridCrs& out, std::string& why, float east_offset, float north_offset) {
  Pj crs(create_user_crs(ctx, log, definition, why));
  if (!crs) return false;
  if (proj_get_type(crs.get()) != PJ_TYPE_PROJECTED_CRS) {
    why = crs_problem(definition, not_projected(crs.get()));
    return false;
  }
  // The grid counts kilometres: the CRS given, with its axes in km, so
  // that a reader of x and y and the CRS agree (the projection is the same).
  Pj km(proj_crs_alter_cs_linear_unit(ctx, crs.get(), "kilometre", 1000.0, "EPSG", "9036"));
  if (!km) {
    why = cannot(definition, ctx, log, "count it in kilometres");
    return false;
  }
  crs = std::move(km);

  const char* name = proj_get_name(crs.get());
  out.name = name ? name : definition;
  const char* const multiline_off[] = {"MULTILINE=NO", nullptr};
  // Each text lives only until the next proj_as_wkt on the object.
  for (auto [type, text] :
       {std::pair{PJ_WKT2_2019, &out.crs_wkt}, {PJ_WKT1_GDAL, &out.spatial_ref}}) {
    const char* wkt = proj_as_wkt(ctx, crs.get(), type, multiline_off);
    if (!wkt) {
      why = cannot(definition, ctx, log, "write it as WKT");
      return false;
    }
    *text = wkt;
  }
  add_cf_mapping(ctx, crs.get(), out);

  Pj geographic(proj_crs_get_geodetic_crs(ctx, crs.get()));
  Pj raw(geographic
             ? proj_create_crs_to_crs_from_pj(ctx, crs.get(), geographic.get(), nullptr, nullptr)
             : nullptr);
  Pj to_lonlat(raw ? proj_normalize_for_visualization(ctx, raw.get()) : nullptr);
  if (!to_lonlat) {
    why = cannot(definition, ctx, log, "turn it into latitude and longitude");
    return false;
  }
  for (int n = 1; n <= kGridY; ++n) {
    for (int e = 1; e <= kGridX; ++e) {
      const double x_km = (east_edge(e, east_offset) + east_edge(e + 1, east_offset)) / 2.0;
      const double y_km = (north_edge(n, north_offset) + north_edge(n + 1, north_offset)) / 2.0;
      const PJ_COORD lonlat = proj_trans(to_lonlat.get(), PJ_FWD, proj_coord(x_km, y_km, 0, 0));
      if (!std::isfinite(lonlat.lp.lam) || !std::isfinite(lonlat.lp.phi)) {
        why = crs_problem(definition, "PROJ cannot place the grid's cells in it");
        return false;
      }
      out.lon[n - 1][e - 1] = lonlat.xy.x;
      out.lat[n - 1][e - 1] = lonlat.xy.y;
    }
  }
  return true;
}

}  // namespace

bool make_grid_crs_with_proj(const std::string& definition, GridCrs& out, std::string& why,
                             bool* out_of_memory, float east_offset, float north_offset) {
  // PROJ says only that it failed: a failure after the system refused
  // memory, or after PROJ said it ran out, is that.
  errno = 0;
  ProjLog log;  // outlives the context
  std::unique_ptr<PJ_CONTEXT, CtxFree> owner(proj_context_create());
  if (!owner) {
    why = "PROJ cannot start";
    if (out_of_memory != nullptr) *out_of_memory = true;
    return false;
  }
  log.listen(owner.get());
  const bool made =
      make_in_context(owner.get(), log, definition, out, why, east_offset, north_offset);
  if (!made && (errno == ENOMEM || log.out_of_memory())) {
    why = crs_problem(definition, "not enough memory for PROJ to set it up");
    if (out_of_memory != nullptr) *out_of_memory = true;
  }
  return made;
}

}  // namespace inventory
