/*
 * Turns numbers into palette colours and picks the ticks of a legend. For a change map, add()
 * collects the sizes of falls and rises apart, and finish() must then sort them and set each
 * half's largest before place() or at() is used. place() takes a change to 0 to 1, the range
 * colour_at() spans, and at() goes back from a place to a change.
 */
#include "colour_scale.h"

#include <algorithm>
#include <cmath>

namespace vmtfile {

Rgb colour_at(const Palette& palette, double t) {
  if (!(t > 0.0)) return palette.front();  // also catches NaN
  if (t >= 1.0) return palette.back();
  const double at = t * static_cast<double>(palette.size() - 1);
  const std::size_t i = static_cast<std::size_t>(at);
  const double f = at - static_cast<double>(i);
  const Rgb a = palette[i];
  // With t below 1, i is at most 9, so i + 1 stays in the palette. For t = 0.25, at is 2.5 and the
  // colour lies halfway between entries 2 and 3.
  const Rgb b = palette[i + 1];
  auto mix = [f](unsigned char x, unsigned char y) {
    return static_cast<unsigned char>(std::lround(x + (y - x) * f));
  };
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

std::array<char, 8> hex_colour(Rgb c) {
  constexpr char kDigits[] = "0123456789abcdef";
  return {'#',
          kDigits[c.r >> 4],
          kDigits[c.r & 15],
          kDigits[c.g >> 4],
          kDigits[c.g & 15],
          kDigits[c.b >> 4],
          kDigits[c.b & 15],
          '\0'};
}

void ChangeScale::add(double change) {
  Half& half = change < 0.0 ? falls_ : rises_;
  const double size = std::fabs(change);
  // Zero and NaN are dropped, as is a change beyond the array's room.
  if (!(size > 0.0) || half.count == std::size(half.sorted)) return;
  half.sorted[half.count++] = size;
}

void ChangeScale::finish(Scale scale) {
  scale_ = scale;
  for (Half* half : {&falls_, &rises_}) {
    std::sort(half->sorted, half->sorted + half->count);
    half->largest = half->count > 0 ? half->sorted[half->count - 1] : 0.0;
  }
}

double ChangeScale::Half::place(double size, Scale scale) const {
  if (!(largest > 0.0)) return 0.0;
  switch (scale) {
    case Scale::log: {
      // A tenth of the largest is placed at log1p(100) / log1p(1000), about 0.67.
      const double unit = largest / 1000.0;
      return std::log1p(size / unit) / std::log1p(largest / unit);
    }
    case Scale::quantile: {
      // The share of the half's changes no larger than `size`: above 0 for
      // any change, so that only no change takes the middle colour.
      const double* last = std::upper_bound(sorted, sorted + count, size);
      // Among sizes 1, 2, 2 and 5, a size of 2 is placed at 3 / 4.
      return static_cast<double>(last - sorted) / static_cast<double>(count);
    }
    case Scale::linear:
      break;
  }
  return size / largest;
}

double ChangeScale::Half::at(double t, Scale scale) const {
  if (!(largest > 0.0) || t <= 0.0) return 0.0;
  switch (scale) {
    case Scale::log: {
      const double unit = largest / 1000.0;
      return unit * std::expm1(t * std::log1p(largest / unit));
    }
    case Scale::quantile: {
      // The rank turned back into an index: with four sizes, t = 0.5 gives index 1.
      const double at = std::ceil(t * static_cast<double>(count)) - 1.0;
      return sorted[static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(count - 1)))];
    }
    case Scale::linear:
      break;
  }
  return t * largest;
}

double ChangeScale::place(double change) const {
  if (change == 0.0) return 0.5;
  if (change < 0.0) return 0.5 - 0.5 * falls_.place(-change, scale_);
  return 0.5 + 0.5 * rises_.place(change, scale_);
}

double ChangeScale::at(double t) const {
  // Undoes place(): t = 0.375 gives u = -0.25, a quarter of the way into the falls.
  const double u = 2.0 * t - 1.0;
  return u < 0.0 ? -falls_.at(-u, scale_) : rises_.at(u, scale_);
}

TickPlaces ChangeScale::tick_places() const {
  TickPlaces ticks;
  const bool falls = falls_.count > 0, rises = rises_.count > 0;
  if (!falls && !rises) {
    ticks.at[0] = 0.5;
    ticks.count = 1;
    return ticks;
  }
  // With rises only, the ticks stand at 0.5, 0.625, 0.75, 0.875 and 1.
  const double low = falls ? 0.0 : 0.5, high = rises ? 1.0 : 0.5;
  for (int i = 0; i < kLegendTicks; ++i)
    ticks.at[i] = low + (high - low) * static_cast<double>(i) / (kLegendTicks - 1);
  ticks.count = kLegendTicks;
  return ticks;
}

void distinct_ticks(const std::string* texts, int count, bool* shown) {
  for (int i = 0; i < count; ++i) shown[i] = false;
  auto show = [&](int i) {
    if (i < 0 || i >= count || shown[i]) return;
    for (int j = 0; j < count; ++j)
      if (shown[j] && texts[j] == texts[i]) return;
    shown[i] = true;
  };
  // The order decides which of two equal texts stays. With a count of 0, show() turns every index
  // away.
  show(0);
  show(count - 1);
  show(count / 2);
  for (int i = 1; i < count - 1; ++i) show(i);
}

}  // namespace vmtfile
