#include "inventory/links_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "netinv/cell_tables.h"
#include "netinv/gridal.h"
#include "netinv/offnet_pass.h"
#include "vmtfile/svg_map.h"

namespace inventory {

namespace {

using netinv::kGridEast;
using netinv::kGridNorth;
using netinv::kTableEast;
using netinv::kTableNorth;

// West and south edges of the cell with east index e, north index n, in
// the grid's kilometres.
constexpr double cell_west(int e) { return netinv::kCellKm * (e + netinv::kEastOffset); }
constexpr double cell_south(int n) { return netinv::kCellKm * (n + netinv::kNorthOffset); }

// The full drawing covers the grid tables and a margin of two cells west
// and south, one east and north.
constexpr double kWest = cell_west(-1), kEastEdge = cell_west(kTableEast + 2);
constexpr double kSouth = cell_south(-1), kNorthEdge = cell_south(kTableNorth + 2);
constexpr double kPxPerKm = 16.0 / netinv::kCellKm;  // a cell is 16 pixels
constexpr double kLeft = 56.0, kTop = 78.0;
constexpr double kPlotWidth = (kEastEdge - kWest) * kPxPerKm;
constexpr double kPlotHeight = (kNorthEdge - kSouth) * kPxPerKm;
constexpr double kLegendX = kLeft + kPlotWidth + 22.0;
constexpr int kDataMargin = 1;          // cells around the links with --extent data
constexpr int kEveryCellLabelled = 15;  // a frame of fewer cells labels each

// The part of the grid's kilometres drawn, whole cells, and its scale: the
// full drawing, or the cells of the links and a margin, enlarged to fill
// as much of the full plot as their shape allows.
struct Frame {
  double west = kWest, east = kEastEdge, south = kSouth, north = kNorthEdge;
  double px_per_km = kPxPerKm;
  bool full = true;
  // The cells of the grid tables in the frame.
  int e0 = 1, e1 = kTableEast, n0 = 1, n1 = kTableNorth;

  double x(double km) const { return kLeft + (km - west) * px_per_km; }
  double y(double km) const { return kTop + (north - km) * px_per_km; }
  double width() const { return (east - west) * px_per_km; }
  double height() const { return (north - south) * px_per_km; }
  double cell_px() const { return netinv::kCellKm * px_per_km; }
  bool inside(double x_km, double y_km) const {
    return x_km >= west && x_km <= east && y_km >= south && y_km <= north;
  }
};

enum Layer { local, arterial, freeway, outside_grid, bypassed, off_grid, stopped, kLayers };

struct LayerStyle {
  const char* name;
  const char* label;
  const char* colour;
  double width;
  const char* dash;  // "" for a solid line
};

// The warnings' colours stay apart for readers with any of the three
// common colour-vision deficiencies: the links outside the reported grid
// are black, dash-dotted, the only near-black line (the closest colour to
// it, the freeways' dark blue, is far in lightness).
constexpr LayerStyle kStyle[kLayers] = {
    {"local", "accepted, class 3 local", "#8c8c8c", 0.8, ""},
    {"arterial", "accepted, class 2 arterial", "#2b7bba", 1.1, ""},
    {"freeway", "accepted, class 1 freeway", "#173f8a", 2.0, ""},
    {"outside-grid", "accepted, records outside the 33 x 41 grid", "#000000", 2.2, "7 2 2 2"},
    {"bypassed", "bypassed (a screening test)", "#f28e00", 2.0, "5 3"},
    {"off-grid", "off the grid tables or too far off", "#c000c0", 2.0, ""},
    {"stopped", "stopped at a fourth county", "#d7191c", 2.6, ""},
};

// The layer a link is drawn in; -1 when it is not drawn as a line.
int layer_of(const LinkRow& r) {
  switch (r.status) {
    case RowStatus::accepted:
      if (r.cells_outside > 0) return off_grid;
      if (r.records_outside_grid > 0) return outside_grid;
      return r.fclass == 1 ? freeway : r.fclass == 2 ? arterial : local;
    case RowStatus::bypassed:
      if (r.reason == RowReason::far_off_grid || r.reason == RowReason::too_many_grid_lines)
        return off_grid;
      if (r.reason == RowReason::node_without_card) return -1;
      return bypassed;
    case RowStatus::stopped:
      return stopped;
    case RowStatus::dropped:
    case RowStatus::not_stored:
      return -1;
  }
  return -1;
}

// The known end of a link with a node without card, to be marked; false
// when it has none or both.
bool known_end(const LinkRow& r, double& x, double& y) {
  if (r.reason != RowReason::node_without_card || r.has_a == r.has_b) return false;
  x = r.has_a ? r.ax : r.bx;
  y = r.has_a ? r.ay : r.by;
  return true;
}

// The cell index of a kilometre, from the full drawing's edge (so -1 and
// beyond the tables too), held to the full drawing.
int east_index(double km) {
  return std::clamp(static_cast<int>(std::floor((km - kWest) / netinv::kCellKm)) - 1, -1,
                    kTableEast + 1);
}
int north_index(double km) {
  return std::clamp(static_cast<int>(std::floor((km - kSouth) / netinv::kCellKm)) - 1, -1,
                    kTableNorth + 1);
}

// With --extent data: the cells of every line drawn and every end marked,
// and a margin; the full drawing when there are none.
Frame frame_of(std::span<const LinkRow> rows, LinksMapExtent extent) {
  Frame f;
  if (extent == LinksMapExtent::full) return f;
  int e_lo = kTableEast + 2, e_hi = -2, n_lo = kTableNorth + 2, n_hi = -2;
  const auto take = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    e_lo = std::min(e_lo, east_index(x));
    e_hi = std::max(e_hi, east_index(x));
    n_lo = std::min(n_lo, north_index(y));
    n_hi = std::max(n_hi, north_index(y));
  };
  for (const LinkRow& r : rows) {
    double x = 0, y = 0;
    if (known_end(r, x, y)) take(x, y);
    if (layer_of(r) < 0 || !r.has_a || !r.has_b) continue;
    take(r.ax, r.ay);
    take(r.bx, r.by);
  }
  if (e_hi < e_lo) return f;
  e_lo = std::max(-1, e_lo - kDataMargin);
  e_hi = std::min(kTableEast + 1, e_hi + kDataMargin);
  n_lo = std::max(-1, n_lo - kDataMargin);
  n_hi = std::min(kTableNorth + 1, n_hi + kDataMargin);
  f.full = false;
  f.west = cell_west(e_lo);
  f.east = cell_west(e_hi + 1);
  f.south = cell_south(n_lo);
  f.north = cell_south(n_hi + 1);
  f.px_per_km = std::min(kPlotWidth / (f.east - f.west), kPlotHeight / (f.north - f.south));
  f.e0 = std::max(1, e_lo);
  f.e1 = std::min(kTableEast, e_hi);
  f.n0 = std::max(1, n_lo);
  f.n1 = std::min(kTableNorth, n_hi);
  return f;
}

// Clips the segment to the frame (Liang-Barsky); false when nothing of it
// lies inside.
bool clip(const Frame& f, double& x0, double& y0, double& x1, double& y1) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return false;
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - f.west, f.east - x0, y0 - f.south, f.north - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

// A line of the picture, printf-style.
template <typename... Values>
void put(outputs::OutputFile& out, const char* format, Values... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  out.put(line);
}

// The links sorted into their layers' paths, the marks of known ends of
// links with a node without card, and the counts of the headings.
struct LaidOut {
  long by_status[kRowStatuses] = {};
  long without_card = 0;
  std::string path[kLayers];
  std::string marks;

  long status(RowStatus s) const { return by_status[static_cast<int>(s)]; }
};

void mark_end_without_card(const Frame& f, const LinkRow& r, LaidOut& laid,
                           LinksMapCounts& counts) {
  ++laid.without_card;
  double x = 0, y = 0;
  if (!known_end(r, x, y) || !f.inside(x, y)) return;
  char mark[512];
  std::snprintf(mark, sizeof mark,
                "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4.5\"><title>record %d: link %d-%d, "
                "node %d has no node card</title></circle>\n",
                f.x(x), f.y(y), r.record, r.anode, r.bnode, r.has_a ? r.bnode : r.anode);
  laid.marks += mark;
  ++counts.marked;
}

void lay_out(const Frame& f, std::span<const LinkRow> rows, LaidOut& laid, LinksMapCounts& counts) {
  for (const LinkRow& r : rows) {
    ++laid.by_status[static_cast<int>(r.status)];
    if (r.reason == RowReason::node_without_card) {
      mark_end_without_card(f, r, laid, counts);
      continue;
    }
    const int layer = layer_of(r);
    if (layer < 0 || !r.has_a || !r.has_b) continue;
    double x0 = r.ax, y0 = r.ay, x1 = r.bx, y1 = r.by;
    if (!f.inside(x0, y0) || !f.inside(x1, y1)) ++counts.clipped;
    if (!clip(f, x0, y0, x1, y1)) continue;
    ++counts.drawn;
    char segment[512];
    std::snprintf(segment, sizeof segment, "M%.1f %.1fL%.1f %.1f", f.x(x0), f.y(y0), f.x(x1),
                  f.y(y1));
    laid.path[layer] += segment;
  }
}

// The document's head, the title and subtitle, the plot's clip and frame.
void put_heading(outputs::OutputFile& out, const Frame& f, const LaidOut& laid, std::size_t rows,
                 std::string_view cards, const LinksMapCounts& counts) {
  const long stored = static_cast<long>(rows) - laid.status(RowStatus::dropped) -
                      laid.status(RowStatus::not_stored);
  out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  put(out,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
      "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\">\n",
      kLinksMapWidth, kLinksMapHeight, kLinksMapWidth, kLinksMapHeight);
  put(out,
      "<rect class=\"background\" x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n",
      kLinksMapWidth, kLinksMapHeight);
  char title[512];
  std::snprintf(title, sizeof title,
                "Links of %.*s: %ld stored, %ld accepted, %ld bypassed, %ld stopped",
                static_cast<int>(std::min<std::size_t>(cards.size(), 200)), cards.data(), stored,
                laid.status(RowStatus::accepted), laid.status(RowStatus::bypassed),
                laid.status(RowStatus::stopped));
  out.put("<text class=\"title\" x=\"" + std::to_string(static_cast<int>(kLeft)) +
          "\" y=\"28\" font-size=\"16\" font-weight=\"bold\">" + vmtfile::xml_text(title) +
          "</text>\n");
  put(out,
      "<text class=\"subtitle\" x=\"%d\" y=\"50\" font-size=\"12\" fill=\"#444444\">%ld dropped "
      "(facility 7 or 9), %ld not stored; %ld with a node without card (%ld marked); %ld clipped "
      "to the margin</text>\n",
      static_cast<int>(kLeft), laid.status(RowStatus::dropped), laid.status(RowStatus::not_stored),
      laid.without_card, counts.marked, counts.clipped);

  put(out,
      "<clipPath id=\"plot\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>"
      "</clipPath>\n",
      kLeft, kTop, f.width(), f.height());
  put(out,
      "<rect class=\"frame\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
      "fill=\"#fbfbfb\" stroke=\"#999999\"/>\n",
      kLeft, kTop, f.width(), f.height());
}

// Cells with travel, then the lines of the grid tables, then the frame of
// the 33 x 41 grid that the reports cover, each in the frame.
void put_grid(outputs::OutputFile& out, const Frame& f, const TravelCells& travel) {
  out.put("<g class=\"travel\" fill=\"#ffe9a8\">\n");
  for (int e = f.e0; e <= f.e1; ++e)
    for (int n = f.n0; n <= f.n1; ++n)
      if (travel.cell[e][n])
        put(out, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%g\" height=\"%g\"/>\n", f.x(cell_west(e)),
            f.y(cell_south(n + 1)), f.cell_px(), f.cell_px());
  out.put("</g>\n<g class=\"grid\" stroke=\"#dddddd\" stroke-width=\"0.5\">\n");
  for (int e = f.e0; e <= f.e1 + 1; ++e)
    put(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", f.x(cell_west(e)),
        f.y(cell_south(f.n0)), f.x(cell_west(e)), f.y(cell_south(f.n1 + 1)));
  for (int n = f.n0; n <= f.n1 + 1; ++n)
    put(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", f.x(cell_west(f.e0)),
        f.y(cell_south(n)), f.x(cell_west(f.e1 + 1)), f.y(cell_south(n)));
  out.put("</g>\n");
  // Only the full drawing holds the whole of it.
  put(out,
      "<rect class=\"reported-grid\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
      "fill=\"none\" stroke=\"#555555\" stroke-width=\"1\"%s/>\n",
      f.x(cell_west(1)), f.y(cell_south(kGridNorth + 1)), kGridEast * f.cell_px(),
      kGridNorth * f.cell_px(), f.full ? "" : " clip-path=\"url(#plot)\"");
}

// The indices labelled: 1, 5, 10, ... on the full drawing, every cell on a
// frame of a few.
bool labelled(int index, int first, int last) {
  if (last - first < kEveryCellLabelled) return true;
  return index == 1 || index % 5 == 0;
}

void put_axes(outputs::OutputFile& out, const Frame& f) {
  out.put("<g class=\"axes\" font-size=\"9\" fill=\"#333333\">\n");
  for (int e = f.e0; e <= f.e1; ++e)
    if (labelled(e, f.e0, f.e1))
      put(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%d</text>\n",
          f.x(cell_west(e) + netinv::kCellKm / 2), kTop + f.height() + 12, e);
  for (int n = f.n0; n <= f.n1; ++n)
    if (labelled(n, f.n0, f.n1))
      put(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%d</text>\n", kLeft - 4,
          f.y(cell_south(n) + netinv::kCellKm / 2) + 3, n);
  put(out,
      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-size=\"11\">east index E (5-km "
      "cells)</text>\n",
      kLeft + f.width() / 2, kTop + f.height() + 28);
  put(out,
      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-size=\"11\" "
      "transform=\"rotate(-90 %.1f %.1f)\">north index N</text>\n",
      kLeft - 30, kTop + f.height() / 2, kLeft - 30, kTop + f.height() / 2);
  out.put("</g>\n");
}

// Each layer's path in its style, then the marks.
void put_links(outputs::OutputFile& out, const LaidOut& laid) {
  out.put("<g class=\"links\" clip-path=\"url(#plot)\" fill=\"none\" stroke-linecap=\"round\">\n");
  for (int l = 0; l < kLayers; ++l) {
    if (laid.path[l].empty()) continue;
    put(out, "<path class=\"%s\" stroke=\"%s\" stroke-width=\"%.1f\"%s%s%s d=\"", kStyle[l].name,
        kStyle[l].colour, kStyle[l].width, *kStyle[l].dash ? " stroke-dasharray=\"" : "",
        kStyle[l].dash, *kStyle[l].dash ? "\"" : "");
    out.put(laid.path[l]);
    out.put("\"/>\n");
  }
  out.put("</g>\n<g class=\"marks\" fill=\"none\" stroke=\"#d7191c\" stroke-width=\"1.8\">\n");
  out.put(laid.marks);
  out.put("</g>\n");
}

// One sample per layer, the mark, the shading, the grid.
void put_legend(outputs::OutputFile& out) {
  out.put("<g class=\"legend\" font-size=\"11\" fill=\"#333333\">\n");
  double y = kTop + 10;
  put(out, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"12\" font-weight=\"bold\">Legend</text>\n",
      kLegendX, y);
  for (int l = kLayers - 1; l >= 0; --l) {
    y += 22;
    put(out,
        "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"%.1f\""
        "%s%s%s/>",
        kLegendX, y - 4, kLegendX + 26, y - 4, kStyle[l].colour, kStyle[l].width,
        *kStyle[l].dash ? " stroke-dasharray=\"" : "", kStyle[l].dash, *kStyle[l].dash ? "\"" : "");
    put(out, "<text x=\"%.1f\" y=\"%.1f\">%s</text>\n", kLegendX + 32, y, kStyle[l].label);
  }
  y += 22;
  put(out,
      "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4.5\" fill=\"none\" stroke=\"#d7191c\" "
      "stroke-width=\"1.8\"/><text x=\"%.1f\" y=\"%.1f\">known end, node without card</text>\n",
      kLegendX + 13, y - 4, kLegendX + 32, y);
  y += 22;
  put(out,
      "<rect x=\"%.1f\" y=\"%.1f\" width=\"26\" height=\"12\" fill=\"#ffe9a8\" stroke=\"#dddddd\"/>"
      "<text x=\"%.1f\" y=\"%.1f\">cell with travel</text>\n",
      kLegendX, y - 10, kLegendX + 32, y);
  y += 22;
  put(out,
      "<rect x=\"%.1f\" y=\"%.1f\" width=\"26\" height=\"12\" fill=\"none\" stroke=\"#555555\"/>"
      "<text x=\"%.1f\" y=\"%.1f\">the 33 x 41 grid</text>\n",
      kLegendX, y - 10, kLegendX + 32, y);
  out.put("</g>\n");
}

}  // namespace

LinksMapCounts write_links_map(outputs::OutputFile& out, std::span<const LinkRow> rows,
                               const TravelCells& travel, std::string_view cards,
                               LinksMapExtent extent) {
  LinksMapCounts counts;
  LaidOut laid;
  const Frame frame = frame_of(rows, extent);
  lay_out(frame, rows, laid, counts);
  put_heading(out, frame, laid, rows.size(), cards, counts);
  put_grid(out, frame, travel);
  put_axes(out, frame);
  put_links(out, laid);
  put_legend(out);
  out.put("</svg>\n");
  return counts;
}

}  // namespace inventory
