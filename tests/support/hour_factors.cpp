/*
 * Gives each hour a fixed percentage and prints hours 1 to 24 after the class and area, each as a
 * field six wide with one decimal.
 */
#include "hour_factors.h"

#include <cstdio>

namespace test_support {

float test_hour_percent(int hour) {
  return hour == 3 ? 0.0f : hour == 8 ? 10.0f : hour == 17 ? 12.0f : 2.0f;
}

std::string hour_record(int fclass, int area) {
  char line[200];
  int at = std::snprintf(line, sizeof line, "%d %d ", fclass, area);
  for (int h = 1; h <= 24; ++h)
    at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%6.1f",
                        static_cast<double>(test_hour_percent(h)));
  return std::string(line) + "\n";
}

}  // namespace test_support
