/*
 * Draws a grid of values as an SVG picture: coloured cells, the boundaries between counties, index
 * labels and a legend. The part of the grid to draw and the colour scale are worked out first,
 * from the whole grid, and the pieces are then written in painting order, since later SVG elements
 * cover earlier ones. Cells and legend ask the same scale object, one from value to place and the
 * other back from place to value, so the two directions must stay inverse to each other for the
 * legend to be true.
 */
#include "svg_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "colour_scale.h"
#include "number_text/number_text.h"

namespace vmtfile {

namespace {

constexpr int kCell = 16;     // a cell of the whole grid
constexpr int kMaxCell = 40;  // a cell of a small part of it
constexpr int kLeft = 60;     // room for the north labels and axis title
constexpr int kTop = 70;      // room for the title and subtitle
constexpr int kGridWidth = kEast * kCell;
constexpr int kGridHeight = kNorth * kCell;
// Measured from the full grid at normal cell size, so the legend stays put when only a part is
// drawn.
constexpr int kLegendX = kLeft + kGridWidth + 36;
constexpr int kLegendY = kTop + 20;
constexpr int kLegendHeight = 320;
constexpr int kMargin = 2;  // cells around the travel with --extent data

// Length of the UTF-8 sequence that starts `s`, 0 when it is not one.
std::size_t utf8_length(std::string_view s) {
  // The caller must pass at least one byte, as the first is read without a test. The continuation
  // test checks the length before it reads, so the range tests on the second byte come after it.
  // Lead bytes C0 and C1 could only start overlong forms and those above F4 lie beyond Unicode, so
  // both fall through to 0. E2 82 AC gives 3; E0 80 80 gives 0.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto cont = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  const unsigned char c = b(0);
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;  // overlong
    if (c == 0xED && b(1) > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    // Below 90 the value would fit in three bytes; in the next line, above 8F it would pass
    // U+10FFFF.
    if (c == 0xF0 && b(1) < 0x90) return 0;
    if (c == 0xF4 && b(1) > 0x8F) return 0;
    return 4;
  }
  return 0;
}

std::string number(double v, int decimals) { return number_text::fixed_text(v, decimals); }

// Decimals that tell the legend's ticks apart.
int tick_decimals(double step) {
  // A step of 25 needs no decimals, 2.5 gets one and 0.3 two. Steps too small for two decimals can
  // still give equal texts, which distinct_ticks deals with later.
  step = std::fabs(step);
  if (step >= 10.0) return 0;
  if (step >= 1.0) return 1;
  return 2;
}

// The part of the grid drawn, and the size of its cells.
struct MapFrame {
  // Both ends are inclusive and count from 1, as the grid's arrays are indexed.
  int e0 = 1, e1 = kEast, n0 = 1, n1 = kNorth;
  int cell = kCell;
  int x(int e) const { return kLeft + (e - e0) * cell; }
  // SVG's y grows downward, so north is turned over: n1 lies at the top, y 70, and in the full
  // grid the row below it at 86. The result is the upper edge of the cell.
  int y(int n) const { return kTop + (n1 - n) * cell; }
  int width() const { return (e1 - e0 + 1) * cell; }
  int height() const { return (n1 - n0 + 1) * cell; }
  bool holds(int e, int n) const { return e >= e0 && e <= e1 && n >= n0 && n <= n1; }
};

MapFrame frame_of(const MapGrid& grid, Extent extent) {
  MapFrame f;
  if (extent == Extent::full) return f;
  bool any = false;
  for (int e = 1; e <= kEast; ++e)
    for (int n = 1; n <= kNorth; ++n) {
      // A cell that is occupied but not coloured still counts towards the part shown.
      if (!grid.occupied[e][n] && !grid.drawn[e][n]) continue;
      if (!any) {
        f.e0 = f.e1 = e;
        f.n0 = f.n1 = n;
      }
      f.e0 = std::min(f.e0, e);
      f.e1 = std::max(f.e1, e);
      f.n0 = std::min(f.n0, n);
      f.n1 = std::max(f.n1, n);
      any = true;
    }
  // With nothing to show, the full grid is drawn rather than a frame of no meaning.
  if (!any) return MapFrame{};
  // The margin stops at the grid's edge. One cell well inside the grid becomes a part of 5 by 5
  // cells.
  f.e0 = std::max(1, f.e0 - kMargin);
  f.e1 = std::min(kEast, f.e1 + kMargin);
  f.n0 = std::max(1, f.n0 - kMargin);
  f.n1 = std::min(kNorth, f.n1 + kMargin);
  // The largest whole cell size at which the part still fits the full grid's area both ways, up to
  // 40. The part is never larger than the grid, so the size does not fall below 16.
  f.cell = std::min({kMaxCell, kGridWidth / (f.e1 - f.e0 + 1), kGridHeight / (f.n1 - f.n0 + 1)});
  return f;
}

// Where a value lies on the colour scale (0 to 1), and the value at a
// place of the legend: linear, logarithmic or by rank. A diverging scale
// is the change map's (ChangeScale).
class ColourPlace {
 public:
  ColourPlace(const MapGrid& grid, const MapStyle& style) : style_(style) {
    // A diverging map puts its values in change_ and leaves sorted_ empty with count_ at 0; the
    // sequential scales use sorted_ alone. The sort must come before the ends, the floor and the
    // ranks are taken.
    for (int e = 1; e <= kEast; ++e)
      for (int n = 1; n <= kNorth; ++n) {
        if (!grid.drawn[e][n]) continue;
        if (style.diverging)
          change_.add(grid.value[e][n]);
        else
          sorted_[count_++] = grid.value[e][n];
      }
    std::sort(sorted_, sorted_ + count_);
    if (count_ > 0) {
      lo_ = sorted_[0];
      hi_ = sorted_[count_ - 1];
    }
    if (style.diverging) {
      change_.finish(style.scale);
    } else {
      if (style.from_zero && style.scale == Scale::linear) lo_ = std::min(lo_, 0.0);
      // Keeps the linear division by hi_ - lo_ away from zero. A single value of 5 without
      // from_zero gives the range 5 to 6 and so lies at place 0.
      if (!(hi_ > lo_)) hi_ = lo_ + 1.0;  // one value only: the whole scale above it
      // The logarithm needs a positive floor: the smallest positive cell.
      floor_ = 0.0;
      // The values ascend, so the first one above 0 is the smallest such, and finding it ends the
      // loop.
      for (std::size_t i = 0; i < count_ && floor_ == 0.0; ++i)
        if (sorted_[i] > 0.0) floor_ = sorted_[i];
      // The logarithm needs two different ends. Cells of 0 and 5 have both floor and top at 5,
      // which would divide by the logarithm of 1, so effective falls back to the linear scale.
      if (style.scale == Scale::log && !(floor_ > 0.0 && hi_ > floor_)) log_fails_ = true;
    }
  }

  double place(double v) const { return style_.diverging ? change_.place(v) : sequential(v); }

  // The value at a place of the legend.
  double at(double t) const { return style_.diverging ? change_.at(t) : sequential_at(t); }

  // Where the legend's ticks go: at each fourth of the scale, or of the
  // part of a change map's scale that its changes take.
  TickPlaces tick_places() const {
    if (style_.diverging) return change_.tick_places();
    TickPlaces ticks;
    for (int i = 0; i < kLegendTicks; ++i)
      ticks.at[i] = static_cast<double>(i) / (kLegendTicks - 1);
    ticks.count = kLegendTicks;
    return ticks;
  }

  // The legend's two lines on the scale.
  const char* caption() const {
    // Asks for the effective scale, so that a logarithmic map that fell back to linear says so in
    // its legend.
    const Scale s = effective();
    if (s == Scale::log) return "logarithmic scale";
    if (s == Scale::quantile) return "quantile scale:";
    return "linear scale";
  }
  const char* caption_more() const {
    const Scale s = effective();
    if (s == Scale::log) return style_.diverging ? "of the size of a change" : "";
    if (s == Scale::quantile) return "equal cells per step";
    return "";
  }

 private:
  Scale effective() const { return log_fails_ ? Scale::linear : style_.scale; }

  // Where v ranks among the cells, 0 (lowest) to 1 (highest); equal values
  // share the middle of their places.
  double rank(double v) const {
    // A lone cell takes the top colour, and the division by count_ - 1 below is not reached with
    // 0.
    if (count_ <= 1) return 1.0;
    const double* first = std::lower_bound(sorted_, sorted_ + count_, v);
    const double* last = std::upper_bound(sorted_, sorted_ + count_, v);
    const double low = static_cast<double>(first - sorted_);
    // For cells 1, 2, 2, 4 the value 2 has low 1 and high 2, so its rank is 1.5 / 3 = 0.5. A value
    // not among the cells has an empty range; the max then makes high equal to low. The min in the
    // next line holds a value above all the cells at 1.
    const double high = static_cast<double>(std::max(last - sorted_, first - sorted_ + 1) - 1);
    return std::min(1.0, (low + high) / 2.0 / static_cast<double>(count_ - 1));
  }
  double at_rank(double t) const {
    if (count_ == 0) return lo_ + t * (hi_ - lo_);
    // The inverse of rank, filling in between neighbours: for cells 1, 2, 2, 4 and t 0.25 the
    // position is 0.75, which gives 1.75. At t 1 there is no next cell, so the last one is
    // returned.
    const double at = t * static_cast<double>(count_ - 1);
    const std::size_t i = static_cast<std::size_t>(at);
    if (i + 1 >= count_) return sorted_[count_ - 1];
    return sorted_[i] + (sorted_[i + 1] - sorted_[i]) * (at - static_cast<double>(i));
  }
  double sequential(double v) const {
    switch (effective()) {
      case Scale::log:
        // Zero and negative values have no logarithm and share place 0 with the floor. With floor
        // 1 and top 100, a value of 10 lies at 0.5.
        return v <= floor_ ? 0.0 : std::log(v / floor_) / std::log(hi_ / floor_);
      case Scale::quantile:
        return rank(v);
      case Scale::linear:
        break;
    }
    return (v - lo_) / (hi_ - lo_);
  }
  double sequential_at(double t) const {
    switch (effective()) {
      case Scale::log:
        // Undoes the logarithm above: floor 1, top 100 and t 0.5 give 10 again.
        return floor_ * std::pow(hi_ / floor_, t);
      case Scale::quantile:
        return at_rank(t);
      case Scale::linear:
        break;
    }
    return lo_ + t * (hi_ - lo_);
  }

  MapStyle style_;
  // One slot for each grid cell, so the constructor cannot overrun it.
  double sorted_[kEast * kNorth] = {};
  std::size_t count_ = 0;
  double lo_ = 0.0, hi_ = 1.0, floor_ = 0.0;
  bool log_fails_ = false;
  ChangeScale change_;
};

}  // namespace

// Makes text fit for XML content and for quoted attributes. Valid UTF-8 sequences pass whole;
// control characters, tab and newline among them, become a question mark.
std::string xml_text(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  while (!raw.empty()) {
    const unsigned char c = static_cast<unsigned char>(raw[0]);
    std::size_t used = 1;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += '?';
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (const std::size_t n = utf8_length(raw); n > 0) {
          out.append(raw.substr(0, n));
          used = n;
        } else {
          // Only this one byte is used up, so reading resumes at the next byte, and a broken
          // sequence gives one mark for each of its bytes.
          out += '?';
        }
    }
    raw.remove_prefix(used);
  }
  return out;
}

namespace {

// A line of the picture, printf-style.
template <typename... Values>
void put(OutputFile& out, const char* format, Values... values) {
  // A longer line is cut at 511 characters. Text of open length, such as the title, the unit and
  // the boundary path, therefore goes straight to the output as a string.
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  out.put(line);
}

// The document's head and the colour scale's gradient, the title and
// subtitle, the frame of the part drawn.
void put_heading(OutputFile& out, const MapText& text, const Palette& palette, const MapFrame& f) {
  out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  put(out,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
      "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\">\n",
      kMapWidth, kMapHeight, kMapWidth, kMapHeight);
  // The gradient runs from bottom to top, so the palette's first colour lies at the low end of the
  // legend bar.
  out.put("<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">");
  // Offsets have one decimal, which is exact for palettes of 2, 3, 6 or 11 colours.
  for (std::size_t i = 0; i < palette.size(); ++i)
    put(out, "<stop offset=\"%.1f\" stop-color=\"%s\"/>",
        static_cast<double>(i) / (palette.size() - 1), hex_colour(palette[i]).data());
  out.put("</linearGradient></defs>\n");
  put(out,
      "<rect class=\"background\" x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n",
      kMapWidth, kMapHeight);
  out.put("<text class=\"title\" x=\"" + std::to_string(kLeft) +
          "\" y=\"28\" font-size=\"16\" font-weight=\"bold\">" + xml_text(text.title) +
          "</text>\n");
  out.put("<text class=\"subtitle\" x=\"" + std::to_string(kLeft) +
          "\" y=\"50\" font-size=\"12\" fill=\"#444444\">" + xml_text(text.subtitle) + "</text>\n");
  put(out,
      "<rect class=\"frame\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#ffffff\" "
      "stroke=\"#999999\"/>\n",
      kLeft, kTop, f.width(), f.height());
}

// One square per coloured cell, north index 1 the bottom row; each of up
// to 1353 lines formed without a format.
void put_cells(OutputFile& out, const MapGrid& grid, const MapFrame& f, const ColourPlace& place,
               const Palette& palette) {
  std::string line;
  auto add_int = [&line](int v) {
    char digits[16];
    // to_chars writes no terminator; the pointer it returns marks the end of the digits.
    line.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
  };
  out.put("<g class=\"cells\">\n");
  for (int e = f.e0; e <= f.e1; ++e)
    for (int n = f.n0; n <= f.n1; ++n) {
      // A cell skipped here shows the frame's white fill, which the legend explains as "no
      // travel".
      if (!grid.drawn[e][n]) continue;
      line.clear();
      line += "<rect class=\"cell\" x=\"";
      add_int(f.x(e));
      line += "\" y=\"";
      add_int(f.y(n));
      line += "\" width=\"";
      add_int(f.cell);
      line += "\" height=\"";
      add_int(f.cell);
      line += "\" fill=\"";
      line += hex_colour(colour_at(palette, place.place(grid.value[e][n]))).data();
      line += "\"><title>E ";
      add_int(e);
      line += ", N ";
      add_int(n);
      line += ": ";
      // A cell's own label, where it has one, takes the place of the plain value in the tooltip.
      if (grid.label[e][n][0] != '\0')
        line += grid.label[e][n];
      else
        line += number(grid.value[e][n], 2);
      line += "</title></rect>\n";
      out.put(line);
    }
  out.put("</g>\n");
}

// An edge between two cells whose main counties differ.
void put_county_boundaries(OutputFile& out, const MapGrid& grid, const MapFrame& f) {
  std::string path;
  for (int e = f.e0; e <= f.e1; ++e)
    for (int n = f.n0; n <= f.n1; ++n) {
      const int c = grid.county[e][n];
      // 0 stands for no county, and no edge is drawn against such a cell on either side.
      if (c == 0) continue;
      // Each cell looks only at its east and north neighbours, so a shared edge is drawn once. The
      // limit is tested before the neighbour is read, which also keeps lines off the frame's outer
      // edge. With 16-pixel cells, the east edge of the top left cell is M76 70v16.
      if (e < f.e1 && grid.county[e + 1][n] != 0 && grid.county[e + 1][n] != c)
        path += "M" + std::to_string(f.x(e + 1)) + " " + std::to_string(f.y(n)) + "v" +
                std::to_string(f.cell);
      if (n < f.n1 && grid.county[e][n + 1] != 0 && grid.county[e][n + 1] != c)
        path += "M" + std::to_string(f.x(e)) + " " + std::to_string(f.y(n)) + "h" +
                std::to_string(f.cell);
    }
  if (!path.empty())
    out.put("<path class=\"county-boundaries\" d=\"" + path +
            "\" fill=\"none\" stroke=\"#222222\" stroke-width=\"1.5\" "
            "stroke-linecap=\"square\"/>\n");
}

void put_axes(OutputFile& out, const MapFrame& f) {
  const int label_step = f.cell >= 12 ? 1 : 2;
  out.put("<g class=\"axes\" font-size=\"9\" fill=\"#333333\">\n");
  for (int e = f.e0; e <= f.e1; e += label_step)
    put(out, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">%d</text>\n", f.x(e) + f.cell / 2,
        kTop + f.height() + 13, e);
  for (int n = f.n0; n <= f.n1; n += label_step)
    put(out, "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%d</text>\n", kLeft - 5,
        f.y(n) + f.cell / 2 + 3, n);
  // Placed from the frame's real size, so the title stays centred under a part smaller than the
  // full grid.
  put(out, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" font-size=\"12\">east index E</text>\n",
      kLeft + f.width() / 2, kTop + f.height() + 34);
  put(out,
      "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" font-size=\"12\" "
      "transform=\"rotate(-90 %d %d)\">north index N</text>\n",
      kLeft - 34, kTop + f.height() / 2, kLeft - 34, kTop + f.height() / 2);
  out.put("</g>\n");
}

// The legend's ticks: where each stands on the bar and its text, with the
// decimals that tell the closest two apart, no two that read the same and
// no sign on one that reads as 0.
struct Ticks {
  TickPlaces places;
  std::string text[kLegendTicks];
  bool shown[kLegendTicks];
};

Ticks ticks_of(const ColourPlace& place) {
  Ticks t;
  t.places = place.tick_places();
  double value[kLegendTicks];
  for (int i = 0; i < t.places.count; ++i) value[i] = place.at(t.places.at[i]);
  double step = 0.0;
  for (int i = 1; i < t.places.count; ++i) {
    const double gap = std::fabs(value[i] - value[i - 1]);
    // Equal neighbours are passed over, as on a quantile scale with many equal cells; a gap of 0
    // would otherwise ask for the most decimals. If no two ticks differ, the step stays 0 and 1.0
    // stands in for it below.
    if (gap > 0.0 && (step == 0.0 || gap < step)) step = gap;
  }
  const int decimals = tick_decimals(step == 0.0 ? 1.0 : step);
  for (int i = 0; i < t.places.count; ++i) {
    t.text[i] = number(value[i], decimals);
    // A small negative value can round to -0.00; text made only of signs, zeros and points is
    // replaced by a plain zero with the same decimals.
    if (t.text[i].find_first_not_of("-0.") == std::string::npos) t.text[i] = number(0.0, decimals);
  }
  // Runs on the finished texts, since values that differ may still read the same once rounded.
  distinct_ticks(t.text, t.places.count, t.shown);
  return t;
}

void put_legend(OutputFile& out, const MapText& text, const ColourPlace& place) {
  out.put("<g class=\"legend\" font-size=\"11\" fill=\"#333333\">\n");
  out.put("<text x=\"" + std::to_string(kLegendX) + "\" y=\"" + std::to_string(kLegendY - 8) +
          "\" font-size=\"12\">" + xml_text(text.unit) + "</text>\n");
  put(out,
      "<rect class=\"legend-bar\" x=\"%d\" y=\"%d\" width=\"20\" height=\"%d\" "
      "fill=\"url(#scale)\" stroke=\"#999999\"/>\n",
      kLegendX, kLegendY, kLegendHeight);
  const Ticks ticks = ticks_of(place);
  for (int i = 0; i < ticks.places.count; ++i) {
    if (!ticks.shown[i]) continue;
    // Place 0 is the bottom of the bar and 1 its top: a tick at 0.25 stands 80 pixels up, at y
    // 330.
    const int y = kLegendY + kLegendHeight - static_cast<int>(kLegendHeight * ticks.places.at[i]);
    put(out,
        "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#333333\"/>"
        "<text x=\"%d\" y=\"%d\">%s</text>\n",
        kLegendX + 20, y, kLegendX + 25, y, kLegendX + 28, y + 4, ticks.text[i].c_str());
  }
  put(out,
      "<text class=\"legend-scale\" x=\"%d\" y=\"%d\" font-size=\"10\">%s"
      "<tspan x=\"%d\" dy=\"12\">%s</tspan></text>\n",
      kLegendX, kLegendY + kLegendHeight + 14, place.caption(), kLegendX, place.caption_more());
  put(out,
      "<rect class=\"legend-blank\" x=\"%d\" y=\"%d\" width=\"20\" height=\"16\" fill=\"#ffffff\" "
      "stroke=\"#999999\"/><text x=\"%d\" y=\"%d\">no travel</text>\n",
      kLegendX, kLegendY + kLegendHeight + 40, kLegendX + 28, kLegendY + kLegendHeight + 52);
  out.put("</g>\n");
}

}  // namespace

void write_svg_map(OutputFile& out, const MapGrid& grid, const MapText& text,
                   const MapStyle& style) {
  const MapFrame f = frame_of(grid, style.extent);
  const ColourPlace place(grid, style);
  // Must follow the same flag as ColourPlace, or places would be looked up in the wrong palette.
  const Palette& palette = style.diverging ? kDiverging : kScale;
  put_heading(out, text, palette, f);
  put_cells(out, grid, f, place, palette);
  put_county_boundaries(out, grid, f);
  put_axes(out, f);
  put_legend(out, text, place);
  out.put("</svg>\n");
}

}  // namespace vmtfile
