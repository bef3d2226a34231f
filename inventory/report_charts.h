// The charts of the report page: a quantity by hour of the day, one line
// per series, with axes, ticks, units and a legend, as inline SVG.
#pragma once

#include <string>
#include <vector>

namespace inventory {

inline constexpr int kChartHours = 24;

struct ChartSeries {
  std::string name;
  double value[kChartHours + 1] = {};  // by hour 1-24
};

struct HourChart {
  std::string id;     // unique on the page
  std::string title;  // the chart's <title>
  std::string unit;   // of the vertical axis
  std::string description;
  std::vector<ChartSeries> series;  // at most four
};

// The SVG element of the chart, colours and dashes told apart without
// colour (a colour-blind-safe palette, each series its own dash and mark).
std::string hour_chart_svg(const HourChart& chart);

// A round step for about `ticks` steps up to `top`, and the axis top it gives.
double nice_step(double top, int ticks);

}  // namespace inventory
