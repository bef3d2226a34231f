/*
 * Turns up to four series of 24 hourly values into one SVG element, built as a string. The range
 * of the values, widened to take in zero, gives a round step through nice_step, and the step gives
 * the ends of the axis; two small functions then map hours and values to coordinates for
 * everything drawn. Axes come first and the series after them, so the lines lie over the grid.
 * Colour, dash and mark are all chosen by the index of the series, which keeps the legend in
 * agreement with the lines.
 */
#include "inventory/report_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "inventory/report_html.h"

namespace inventory {

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 300;
constexpr double kLeft = 86, kRight = 150, kTop = 34, kBottom = 46;
// The plot is what the margins leave: 720 - 86 - 150 = 484 wide and 300 - 34 - 46 = 220 high. The
// wide right margin holds the legend, so a smaller kRight would cut off the names of the series.
constexpr double kPlotW = kWidth - kLeft - kRight;
constexpr double kPlotH = kHeight - kTop - kBottom;

// Okabe and Ito's palette, told apart also by dash and mark.
constexpr const char* kColour[] = {"#0072b2", "#e69f00", "#009e73", "#000000"};
// The empty first entry is a solid line; the drawing code tests for it and leaves out the dash
// attribute.
constexpr const char* kDash[] = {"", "7 4", "2 3", "10 3 2 3"};

// A tick label: whole numbers grouped, small steps with decimals.
std::string tick_text(double v, double step) {
  if (step >= 1.0) return grouped(std::llround(v));
  // The decimals follow the size of the step: for 0.02, -log10 is about 1.7, which rounds up to 2.
  // The clamp keeps at least one decimal and at most six.
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step))), 1, 6);
  return fixed(v, decimals);
}

// Each shape is placed so that the point lies in its middle, hence the offsets from x and y. No
// colour is written here: the mark takes the fill of the group it is put in, for the line and the
// legend alike.
std::string mark(int series, double x, double y) {
  char buf[200];
  switch (series % 4) {
    case 0:
      std::snprintf(buf, sizeof buf, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2.6\"/>", x, y);
      break;
    case 1:
      std::snprintf(buf, sizeof buf, "<rect x=\"%.1f\" y=\"%.1f\" width=\"5\" height=\"5\"/>",
                    x - 2.5, y - 2.5);
      break;
    case 2:
      std::snprintf(buf, sizeof buf, "<path d=\"M%.1f %.1fl3 5h-6z\"/>", x, y - 3.2);
      break;
    default:
      std::snprintf(buf, sizeof buf, "<path d=\"M%.1f %.1fl3 3l-3 3l-3-3z\"/>", x, y - 3);
      break;
  }
  return buf;
}

}  // namespace

// Rounds top / ticks up to 1, 2, 2.5, 5 or 10 times a power of ten. For top 870 and 5 ticks the
// raw step is 174 and the power 100; 100 is too small, so the step is 200. The negated test also
// catches NaN, which would pass a plain top <= 0.
double nice_step(double top, int ticks) {
  if (!(top > 0.0)) return 1.0;
  const double raw = top / ticks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  // The raw step lies below ten times its power, so the loop normally returns; this covers
  // rounding in the logarithm.
  return 10.0 * power;
}

std::string hour_chart_svg(const HourChart& c) {
  // Starting from 0 rather than from the first value keeps the zero line on the axis even when all
  // values lie far from it.
  double low = 0.0, high = 0.0;
  for (const ChartSeries& s : c.series)
    for (int h = 1; h <= kChartHours; ++h) {
      low = std::min(low, s.value[h]);
      high = std::max(high, s.value[h]);
    }
  // For values from -30 to 870 the step is 200 and the axis runs from -200 to 1000. A chart of
  // zeros gets a tiny positive step from the 1e-9, and top is held at least one step above bottom,
  // so py never divides by zero.
  const double step = nice_step(std::max(high - low, 1e-9), 5);
  const double bottom = std::floor(low / step) * step;
  const double top = std::max(std::ceil(high / step) * step, bottom + step);
  // Each hour has a slot of 484 / 24, about 20.2 units, and its point sits in the middle, so hour
  // 1 is at about 96.1.
  auto px = [](int hour) { return kLeft + (hour - 0.5) * kPlotW / kChartHours; };
  // SVG's y grows downwards, so the value is subtracted: bottom lands at 254 and top at 34.
  auto py = [&](double v) { return kTop + kPlotH - (v - bottom) / (top - bottom) * kPlotH; };

  char buf[512];
  std::string s;
  std::snprintf(buf, sizeof buf,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                "viewBox=\"0 0 %d %d\" font-family=\"sans-serif\" font-size=\"11\" role=\"img\" "
                "aria-labelledby=\"%s-title %s-desc\" class=\"picture\">\n",
                kWidth, kHeight, kWidth, kHeight, c.id.c_str(), c.id.c_str());
  s += buf;
  s += "<title id=\"" + c.id + "-title\">" + html(c.title) + "</title>\n";
  s += "<desc id=\"" + c.id + "-desc\">" + html(c.description) + "</desc>\n";
  s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  std::snprintf(buf, sizeof buf,
                "<text x=\"%.0f\" y=\"20\" font-size=\"13\" font-weight=\"bold\">%s</text>\n",
                kLeft, html(c.title).c_str());
  s += buf;
  // The vertical axis: grid lines and ticks in the unit.
  s += "<g class=\"y-axis\" stroke=\"#dddddd\">\n";
  // The half step of slack is for the rounding that repeated addition builds up; without it the
  // line at top could be lost.
  for (double v = bottom; v <= top + step / 2; v += step) {
    const double y = py(v);
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>"
                  "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" stroke=\"none\" "
                  "fill=\"#333333\">%s</text>\n",
                  kLeft, y, kLeft + kPlotW, y, kLeft - 6, y + 4, tick_text(v, step).c_str());
    s += buf;
  }
  s += "</g>\n";
  std::snprintf(buf, sizeof buf,
                "<text transform=\"translate(16 %.1f) rotate(-90)\" text-anchor=\"middle\" "
                "fill=\"#333333\">%s</text>\n",
                kTop + kPlotH / 2, html(c.unit).c_str());
  s += buf;
  // The hours below, every second one labelled.
  s += "<g class=\"x-axis\" stroke=\"#555555\">\n";
  std::snprintf(buf, sizeof buf, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", kLeft,
                kTop + kPlotH, kLeft + kPlotW, kTop + kPlotH);
  s += buf;
  for (int h = 1; h <= kChartHours; ++h) {
    std::snprintf(buf, sizeof buf, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>", px(h),
                  kTop + kPlotH, px(h), kTop + kPlotH + 4);
    s += buf;
    if (h % 2 == 0 || h == 1) {
      std::snprintf(buf, sizeof buf,
                    "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" stroke=\"none\" "
                    "fill=\"#333333\">%d</text>",
                    px(h), kTop + kPlotH + 16, h);
      s += buf;
    }
  }
  std::snprintf(buf, sizeof buf,
                "\n<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" stroke=\"none\" "
                "fill=\"#333333\">hour of the day (the hour ending at)</text>\n</g>\n",
                kLeft + kPlotW / 2, kTop + kPlotH + 36);
  s += buf;
  // The series, then their legend at the right.
  for (std::size_t i = 0; i < c.series.size() && i < 4; ++i) {
    // The loop stops at four series, the length of the colour and dash tables; later ones are not
    // drawn.
    const ChartSeries& series = c.series[i];
    std::string points;
    std::string marks;
    for (int h = 1; h <= kChartHours; ++h) {
      std::snprintf(buf, sizeof buf, "%s%.1f,%.1f", h > 1 ? " " : "", px(h), py(series.value[h]));
      points += buf;
      marks += mark(static_cast<int>(i), px(h), py(series.value[h]));
    }
    // The group's fill colours the marks, while the polyline sets its own to none, or the area
    // under the line would be filled.
    s += "<g class=\"series\" fill=\"" + std::string(kColour[i]) + "\"><title>" +
         html(series.name) + "</title><polyline fill=\"none\" stroke=\"" + kColour[i] +
         "\" stroke-width=\"2\"" +
         (*kDash[i] ? " stroke-dasharray=\"" + std::string(kDash[i]) + "\"" : std::string()) +
         " points=\"" + points + "\"/>" + marks + "</g>\n";
    // Legend rows stand 22 units apart, from 48 for the first series to 114 for the fourth.
    const double ly = kTop + 14 + 22 * static_cast<double>(i);
    const double lx = kLeft + kPlotW + 14;
    // The last three strings make up the dash attribute and are all empty for the solid line.
    std::snprintf(buf, sizeof buf,
                  "<g class=\"legend\" fill=\"%s\"><line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" "
                  "y2=\"%.1f\" stroke=\"%s\" stroke-width=\"2\"%s%s%s/>",
                  kColour[i], lx, ly, lx + 28, ly, kColour[i],
                  *kDash[i] ? " stroke-dasharray=\"" : "", kDash[i], *kDash[i] ? "\"" : "");
    s += buf;
    s += mark(static_cast<int>(i), lx + 14, ly);
    std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\" fill=\"#1a1a1a\">%s</text></g>\n",
                  lx + 34, ly + 4, html(series.name).c_str());
    s += buf;
  }
  s += "</svg>";
  return s;
}

}  // namespace inventory
