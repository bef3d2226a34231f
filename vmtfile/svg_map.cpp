#include "svg_map.h"

#include <algorithm>
#include <cstdio>

#include "colour_scale.h"

namespace vmtfile {

namespace {

constexpr int kCell = 16;
constexpr int kLeft = 60;  // room for the north labels and axis title
constexpr int kTop = 70;   // room for the title and subtitle
constexpr int kGridWidth = kEast * kCell;
constexpr int kGridHeight = kNorth * kCell;
constexpr int kLegendX = kLeft + kGridWidth + 36;
constexpr int kLegendY = kTop + 20;
constexpr int kLegendHeight = 320;
constexpr int kTicks = 5;

// Length of the UTF-8 sequence that starts `s`, 0 when it is not one.
std::size_t utf8_length(std::string_view s) {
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
    if (c == 0xF0 && b(1) < 0x90) return 0;
    if (c == 0xF4 && b(1) > 0x8F) return 0;
    return 4;
  }
  return 0;
}

std::string number(double v, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Decimals that tell the legend's ticks apart.
int tick_decimals(double lo, double hi) {
  const double step = (hi - lo) / (kTicks - 1);
  if (step >= 10.0) return 0;
  if (step >= 1.0) return 1;
  return 2;
}

}  // namespace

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
          out += '?';
        }
    }
    raw.remove_prefix(used);
  }
  return out;
}

void write_svg_map(Output& out, const MapGrid& grid, const MapText& text) {
  double lo = 0.0;
  double hi = 0.0;
  bool any = false;
  for (int e = 1; e <= kEast; ++e)
    for (int n = 1; n <= kNorth; ++n) {
      if (!grid.drawn[e][n]) continue;
      const double v = grid.value[e][n];
      if (!any) lo = hi = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
  if (text.from_zero) lo = 0.0;
  if (!(hi > lo)) hi = lo + 1.0;  // one value only: the whole scale above it
  const int decimals = tick_decimals(lo, hi);

  char buf[512];
  auto put = [&](const char* format, auto... args) {
    std::snprintf(buf, sizeof buf, format, args...);
    out.put(buf);
  };

  out.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  put("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
      "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\">\n",
      kMapWidth, kMapHeight, kMapWidth, kMapHeight);
  out.put("<defs><linearGradient id=\"scale\" x1=\"0\" y1=\"1\" x2=\"0\" y2=\"0\">");
  for (std::size_t i = 0; i < kScale.size(); ++i)
    put("<stop offset=\"%.1f\" stop-color=\"%s\"/>", static_cast<double>(i) / (kScale.size() - 1),
        hex_colour(kScale[i]).data());
  out.put("</linearGradient></defs>\n");
  put("<rect class=\"background\" x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n",
      kMapWidth, kMapHeight);
  out.put("<text class=\"title\" x=\"" + std::to_string(kLeft) +
          "\" y=\"28\" font-size=\"16\" font-weight=\"bold\">" + xml_text(text.title) +
          "</text>\n");
  out.put("<text class=\"subtitle\" x=\"" + std::to_string(kLeft) +
          "\" y=\"50\" font-size=\"12\" fill=\"#444444\">" + xml_text(text.subtitle) + "</text>\n");
  put("<rect class=\"frame\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#ffffff\" "
      "stroke=\"#999999\"/>\n",
      kLeft, kTop, kGridWidth, kGridHeight);

  // North index 1 is the bottom row.
  out.put("<g class=\"cells\">\n");
  for (int e = 1; e <= kEast; ++e)
    for (int n = 1; n <= kNorth; ++n) {
      if (!grid.drawn[e][n]) continue;
      const double v = grid.value[e][n];
      put("<rect class=\"cell\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\">"
          "<title>E %d, N %d: %s</title></rect>\n",
          kLeft + (e - 1) * kCell, kTop + (kNorth - n) * kCell, kCell, kCell,
          hex_colour(colour_at((v - lo) / (hi - lo))).data(), e, n, number(v, 2).c_str());
    }
  out.put("</g>\n");

  out.put("<g class=\"axes\" font-size=\"9\" fill=\"#333333\">\n");
  for (int e = 1; e <= kEast; ++e)
    put("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">%d</text>\n",
        kLeft + (e - 1) * kCell + kCell / 2, kTop + kGridHeight + 13, e);
  for (int n = 1; n <= kNorth; ++n)
    put("<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%d</text>\n", kLeft - 5,
        kTop + (kNorth - n) * kCell + kCell / 2 + 3, n);
  put("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" font-size=\"12\">east index E</text>\n",
      kLeft + kGridWidth / 2, kTop + kGridHeight + 34);
  put("<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" font-size=\"12\" "
      "transform=\"rotate(-90 %d %d)\">north index N</text>\n",
      kLeft - 34, kTop + kGridHeight / 2, kLeft - 34, kTop + kGridHeight / 2);
  out.put("</g>\n");

  out.put("<g class=\"legend\" font-size=\"11\" fill=\"#333333\">\n");
  out.put("<text x=\"" + std::to_string(kLegendX) + "\" y=\"" + std::to_string(kLegendY - 8) +
          "\" font-size=\"12\">" + xml_text(text.unit) + "</text>\n");
  put("<rect class=\"legend-bar\" x=\"%d\" y=\"%d\" width=\"20\" height=\"%d\" "
      "fill=\"url(#scale)\" stroke=\"#999999\"/>\n",
      kLegendX, kLegendY, kLegendHeight);
  for (int i = 0; i < kTicks; ++i) {
    const double v = lo + (hi - lo) * i / (kTicks - 1);
    const int y = kLegendY + kLegendHeight - kLegendHeight * i / (kTicks - 1);
    put("<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#333333\"/>"
        "<text x=\"%d\" y=\"%d\">%s</text>\n",
        kLegendX + 20, y, kLegendX + 25, y, kLegendX + 28, y + 4, number(v, decimals).c_str());
  }
  put("<rect class=\"legend-blank\" x=\"%d\" y=\"%d\" width=\"20\" height=\"16\" fill=\"#ffffff\" "
      "stroke=\"#999999\"/><text x=\"%d\" y=\"%d\">no travel</text>\n",
      kLegendX, kLegendY + kLegendHeight + 24, kLegendX + 28, kLegendY + kLegendHeight + 36);
  out.put("</g>\n</svg>\n");
}

}  // namespace vmtfile
