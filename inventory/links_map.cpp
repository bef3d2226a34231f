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

// The drawing covers the grid tables and a margin of two cells west and
// south, one east and north.
constexpr double kWest = cell_west(-1), kEastEdge = cell_west(kTableEast + 2);
constexpr double kSouth = cell_south(-1), kNorthEdge = cell_south(kTableNorth + 2);
constexpr double kPxPerKm = 16.0 / netinv::kCellKm;  // a cell is 16 pixels
constexpr double kLeft = 56.0, kTop = 78.0;
constexpr double kPlotWidth = (kEastEdge - kWest) * kPxPerKm;
constexpr double kPlotHeight = (kNorthEdge - kSouth) * kPxPerKm;
constexpr double kLegendX = kLeft + kPlotWidth + 22.0;

double px_x(double km) { return kLeft + (km - kWest) * kPxPerKm; }
double px_y(double km) { return kTop + (kNorthEdge - km) * kPxPerKm; }

enum Layer { local, arterial, freeway, bypassed, off_grid, stopped, kLayers };

struct LayerStyle {
  const char* name;
  const char* label;
  const char* colour;
  double width;
  const char* dash;  // "" for a solid line
};

constexpr LayerStyle kStyle[kLayers] = {
    {"local", "accepted, class 3 local", "#8c8c8c", 0.8, ""},
    {"arterial", "accepted, class 2 arterial", "#2b7bba", 1.1, ""},
    {"freeway", "accepted, class 1 freeway", "#173f8a", 2.0, ""},
    {"bypassed", "bypassed (a screening test)", "#f28e00", 2.0, "5 3"},
    {"off-grid", "off the grid tables or too far off", "#c000c0", 2.0, ""},
    {"stopped", "stopped at a fourth county", "#d7191c", 2.6, ""},
};

// The layer a link is drawn in; -1 when it is not drawn as a line.
int layer_of(const LinkRow& r) {
  switch (r.status) {
    case RowStatus::accepted:
      if (r.cells_outside > 0) return off_grid;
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

// Clips the segment to the drawing (Liang-Barsky); false when nothing of it
// lies inside.
bool clip(double& x0, double& y0, double& x1, double& y1) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return false;
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - kWest, kEastEdge - x0, y0 - kSouth, kNorthEdge - y0};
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

bool inside(double x, double y) {
  return x >= kWest && x <= kEastEdge && y >= kSouth && y <= kNorthEdge;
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

void mark_end_without_card(const LinkRow& r, LaidOut& laid, LinksMapCounts& counts) {
  ++laid.without_card;
  if (r.has_a == r.has_b) return;
  const double x = r.has_a ? r.ax : r.bx, y = r.has_a ? r.ay : r.by;
  if (!inside(x, y)) return;
  char mark[512];
  std::snprintf(mark, sizeof mark,
                "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"4.5\"><title>record %d: link %d-%d, "
                "node %d has no node card</title></circle>\n",
                px_x(x), px_y(y), r.record, r.anode, r.bnode, r.has_a ? r.bnode : r.anode);
  laid.marks += mark;
  ++counts.marked;
}

void lay_out(std::span<const LinkRow> rows, LaidOut& laid, LinksMapCounts& counts) {
  for (const LinkRow& r : rows) {
    ++laid.by_status[static_cast<int>(r.status)];
    if (r.reason == RowReason::node_without_card) {
      mark_end_without_card(r, laid, counts);
      continue;
    }
    const int layer = layer_of(r);
    if (layer < 0 || !r.has_a || !r.has_b) continue;
    double x0 = r.ax, y0 = r.ay, x1 = r.bx, y1 = r.by;
    if (!inside(x0, y0) || !inside(x1, y1)) ++counts.clipped;
    if (!clip(x0, y0, x1, y1)) continue;
    ++counts.drawn;
    char segment[512];
    std::snprintf(segment, sizeof segment, "M%.1f %.1fL%.1f %.1f", px_x(x0), px_y(y0), px_x(x1),
                  px_y(y1));
    laid.path[layer] += segment;
  }
}

// The document's head, the title and subtitle, the plot's clip and frame.
void put_heading(outputs::OutputFile& out, const LaidOut& laid, std::size_t rows,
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
      kLeft, kTop, kPlotWidth, kPlotHeight);
  put(out,
      "<rect class=\"frame\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
      "fill=\"#fbfbfb\" stroke=\"#999999\"/>\n",
      kLeft, kTop, kPlotWidth, kPlotHeight);
}

// Cells with travel, then the lines of the grid tables, then the frame of
// the 33 x 41 grid that the reports cover.
void put_grid(outputs::OutputFile& out, const TravelCells& travel) {
  out.put("<g class=\"travel\" fill=\"#ffe9a8\">\n");
  for (int e = 1; e <= kTableEast; ++e)
    for (int n = 1; n <= kTableNorth; ++n)
      if (travel.cell[e][n])
        put(out, "<rect x=\"%.1f\" y=\"%.1f\" width=\"16\" height=\"16\"/>\n", px_x(cell_west(e)),
            px_y(cell_south(n + 1)));
  out.put("</g>\n<g class=\"grid\" stroke=\"#dddddd\" stroke-width=\"0.5\">\n");
  for (int e = 1; e <= kTableEast + 1; ++e)
    put(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", px_x(cell_west(e)),
        px_y(cell_south(1)), px_x(cell_west(e)), px_y(cell_south(kTableNorth + 1)));
  for (int n = 1; n <= kTableNorth + 1; ++n)
    put(out, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", px_x(cell_west(1)),
        px_y(cell_south(n)), px_x(cell_west(kTableEast + 1)), px_y(cell_south(n)));
  out.put("</g>\n");
  put(out,
      "<rect class=\"reported-grid\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" "
      "fill=\"none\" stroke=\"#555555\" stroke-width=\"1\"/>\n",
      px_x(cell_west(1)), px_y(cell_south(kGridNorth + 1)), kGridEast * 16.0, kGridNorth * 16.0);
}

void put_axes(outputs::OutputFile& out) {
  out.put("<g class=\"axes\" font-size=\"9\" fill=\"#333333\">\n");
  for (int e = 1; e <= kTableEast; e += (e < 5 ? 4 : 5))
    put(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%d</text>\n",
        px_x(cell_west(e) + netinv::kCellKm / 2), kTop + kPlotHeight + 12, e);
  for (int n = 1; n <= kTableNorth; n += (n < 5 ? 4 : 5))
    put(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">%d</text>\n", kLeft - 4,
        px_y(cell_south(n) + netinv::kCellKm / 2) + 3, n);
  put(out,
      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-size=\"11\">east index E (5-km "
      "cells)</text>\n",
      kLeft + kPlotWidth / 2, kTop + kPlotHeight + 28);
  put(out,
      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-size=\"11\" "
      "transform=\"rotate(-90 %.1f %.1f)\">north index N</text>\n",
      kLeft - 30, kTop + kPlotHeight / 2, kLeft - 30, kTop + kPlotHeight / 2);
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
                               const TravelCells& travel, std::string_view cards) {
  LinksMapCounts counts;
  LaidOut laid;
  lay_out(rows, laid, counts);
  put_heading(out, laid, rows.size(), cards, counts);
  put_grid(out, travel);
  put_axes(out);
  put_links(out, laid);
  put_legend(out);
  out.put("</svg>\n");
  return counts;
}

}  // namespace inventory
