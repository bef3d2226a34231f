#include "netinv/spdest.h"

#include <cmath>

#include "recio/cpu.h"

namespace netinv {
namespace {

constexpr int kFacilityTypes = 9;
constexpr int kAreaTypes = 6;

// Rows are facility types 1 to 9, columns area types 1 to 6.
constexpr float kSignalsPerMile[kFacilityTypes][kAreaTypes] = {
    {0, 0, 0, 0, 0, 0},  {9, 6, 3, 1, 0.5f, 0.3f}, {10, 7, 4, 2, 1, 0.5f},
    {11, 8, 5, 3, 2, 1}, {12, 9, 6, 4, 3, 2},      {13, 10, 7, 5, 4, 3},
    {0, 0, 0, 0, 0, 0},  {0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0},
};
constexpr float kSpeedLimit[kFacilityTypes][kAreaTypes] = {
    {50, 55, 55, 55, 55, 55}, {35, 40, 40, 45, 55, 55}, {30, 30, 35, 40, 50, 55},
    {25, 25, 30, 35, 45, 50}, {20, 20, 25, 30, 40, 45}, {15, 15, 20, 25, 35, 40},
    {15, 15, 15, 18, 19, 20}, {20, 25, 25, 30, 30, 30}, {17, 18, 20, 25, 30, 35},
};
constexpr float kMinimumSpeed[kFacilityTypes][kAreaTypes] = {
    {10, 14, 14, 14, 19, 19}, {9, 12, 12, 12, 17, 17},  {8, 10, 10, 10, 15, 15},
    {8, 10, 10, 10, 15, 15},  {5, 8, 8, 8, 13, 14},     {5, 8, 8, 8, 11, 12},
    {0, 0, 0, 0, 0, 0},       {10, 10, 10, 10, 15, 15}, {0, 0, 0, 0, 0, 0},
};
// Freeway speed at capacity, by area type.
constexpr float kFreewayCapacitySpeed[kAreaTypes] = {20, 25, 25, 25, 30, 30};

// What does not depend on the volume, per facility and area type: the
// time per mile at the speed limit, the log term of the freeway curve, and
// the signalled free speed and delay slope. Same operations as below, done once.
struct Fixed {
  float tl, l, s0, d;
};
struct FixedTable {
  Fixed at[kFacilityTypes][kAreaTypes];
};
FixedTable make_fixed();
const FixedTable kFixed = make_fixed();

float freeway_speed(float tl, float l, float ms, float v, float c, float n) {
  // No capacity: the ratio is taken as 0, the zero-volume end of the curve.
  if (c * n == 0.0f) return 3600.0f / (tl + 0.4f);
  const float vc = v / (c * n);
  if (vc <= 1.0f) return 3600.0f / (tl + 0.4f * std::exp(v / n * l / c));
  if (vc <= 1.4f) {
    float speed = 3600.0f / (tl + 0.4f * std::exp(std::pow(v / n / c, 0.5f) * l));
    if (ms > speed) speed = ms;
    return speed;
  }
  return ms;
}

float signalled_speed(float s0, float d, float ms, float v, float c, float n) {
  float vc = 0.0f;
  if (c * n != 0.0f) vc = v / (c * n);
  float speed;
  if (vc <= 0.8f) {
    speed = s0;
    if (n != 0.0f) speed = d * v / (n * 3600.0f) + s0;
  } else if (vc <= 1.4f) {
    const float b = (c * 0.8f / 3600.0f * d - ms + s0) / (-0.6f);
    const float a0 = c / 3600.0f * d * 1.867f - ms * 1.333f + s0 * 2.333f;
    speed = vc * b + a0;
    if (ms > speed) speed = ms;
  } else {
    speed = ms;
  }
  return speed * 0.9f;
}

FixedTable make_fixed() {
  FixedTable t{};
  for (int ft = 0; ft < kFacilityTypes; ++ft) {
    for (int at = 0; at < kAreaTypes; ++at) {
      Fixed& f = t.at[ft][at];
      f.tl = 3600.0f / kSpeedLimit[ft][at];
      f.l = std::log((3600.0f / kFreewayCapacitySpeed[at] - f.tl) / 0.4f);
      const float sg = kSignalsPerMile[ft][at];
      f.s0 = 3600.0f / (f.tl + 12.5f * sg);
      if (sg < 5.5f)
        f.d = ((-0.336f * sg + 3.905f) * sg - 16.116f) * sg;
      else
        f.d = 0.69f * sg - 30.14f;
    }
  }
  return t;
}

}  // namespace

SpeedCurve speed_curve(float facility, float area, float lane_capacity, float lanes) {
  SpeedCurve curve{};
  curve.c = lane_capacity;
  curve.n = lanes;
  // Compare as reals before the cut so that no value can overflow an int.
  if (!(facility >= 1.0f && facility < kFacilityTypes + 1.0f)) return curve;
  if (!(area >= 1.0f && area < kAreaTypes + 1.0f)) return curve;
  const int ft = static_cast<int>(facility) - 1;
  const int at = static_cast<int>(area) - 1;
  const Fixed& fixed = kFixed.at[ft][at];
  curve.known = true;
  curve.freeway = ft == 0;
  curve.ms = kMinimumSpeed[ft][at];
  curve.tl = fixed.tl;
  curve.l = fixed.l;
  curve.s0 = fixed.s0;
  curve.d = fixed.d;
  return curve;
}

float speed_on(const SpeedCurve& curve, float volume) {
  if (!curve.known) return 0.0f;
  const float ms = curve.ms;
  float speed;
  if (curve.freeway)
    speed = freeway_speed(curve.tl, curve.l, ms, volume, curve.c, curve.n);
  else
    speed = signalled_speed(curve.s0, curve.d, ms, volume, curve.c, curve.n);
  if (ms > speed) speed = ms;
  return speed;
}

namespace {

// The freeway curve for several volumes: its arithmetic several at a time,
// its exp and pow calls one by one with the arguments freeway_speed gives
// them, and only where it calls them.
[[gnu::always_inline]] inline void freeway_speeds(const SpeedCurve& curve, const float* volumes,
                                                  float* speeds, int count) {
  const float tl = curve.tl, l = curve.l, ms = curve.ms, c = curve.c, n = curve.n;
  if (c * n == 0.0f) {
    const float speed = 3600.0f / (tl + 0.4f);
    for (int i = 0; i < count; ++i) speeds[i] = ms > speed ? ms : speed;
    return;
  }
  constexpr int kMost = 32;
  for (int from = 0; from < count; from += kMost) {
    const int m = count - from < kMost ? count - from : kMost;
    const float* const v = volumes + from;
    float vc[kMost], growth[kMost];
    const float cn = c * n;
    for (int i = 0; i < m; ++i) {
      vc[i] = v[i] / cn;
      growth[i] = v[i] / n * l / c;
    }
    for (int i = 0; i < m; ++i) {
      if (vc[i] <= 1.0f)
        growth[i] = std::exp(growth[i]);
      else if (vc[i] <= 1.4f)
        growth[i] = std::exp(std::pow(v[i] / n / c, 0.5f) * l);
    }
    for (int i = 0; i < m; ++i) {
      const float curve_speed = 3600.0f / (tl + 0.4f * growth[i]);
      const float held = ms > curve_speed ? ms : curve_speed;
      const float speed = vc[i] <= 1.0f ? curve_speed : vc[i] <= 1.4f ? held : ms;
      speeds[i + from] = ms > speed ? ms : speed;
    }
  }
}

[[gnu::always_inline]] inline void curve_speeds(const SpeedCurve& curve, const float* volumes,
                                                float* speeds, int count) {
  if (!curve.known) {
    for (int i = 0; i < count; ++i) speeds[i] = 0.0f;
    return;
  }
  if (curve.freeway) {
    freeway_speeds(curve, volumes, speeds, count);
    return;
  }
  // The signalled curve without branches, so that the volumes go several
  // at a time: each band's speed is worked out as signalled_speed does and
  // the volume's band chosen. What does not depend on the volume, once.
  const float ms = curve.ms, s0 = curve.s0, d = curve.d, c = curve.c, n = curve.n;
  const float cn = c * n;
  const bool has_ratio = cn != 0.0f;
  const bool has_lanes = n != 0.0f;
  const float n3600 = n * 3600.0f;
  const float b = (c * 0.8f / 3600.0f * d - ms + s0) / (-0.6f);
  const float a0 = c / 3600.0f * d * 1.867f - ms * 1.333f + s0 * 2.333f;
  for (int i = 0; i < count; ++i) {
    const float v = volumes[i];
    const float ratio = v / cn;
    const float vc = has_ratio ? ratio : 0.0f;
    const float with_volume = d * v / n3600 + s0;
    const float first = has_lanes ? with_volume : s0;
    const float line = vc * b + a0;
    const float second = ms > line ? ms : line;
    float speed = vc <= 0.8f ? first : vc <= 1.4f ? second : ms;
    speed = speed * 0.9f;
    speeds[i] = ms > speed ? ms : speed;
  }
}

}  // namespace

void speeds_on_base(const SpeedCurve& curve, const float* volumes, float* speeds, int count) {
  curve_speeds(curve, volumes, speeds, count);
}

[[gnu::target("avx2")]] void speeds_on_avx2(const SpeedCurve& curve, const float* volumes,
                                            float* speeds, int count) {
  curve_speeds(curve, volumes, speeds, count);
}

void speeds_on(const SpeedCurve& curve, const float* volumes, float* speeds, int count) {
  if (recio::kernel() == recio::Kernel::avx2)
    speeds_on_avx2(curve, volumes, speeds, count);
  else
    speeds_on_base(curve, volumes, speeds, count);
}

float spdest(float facility, float area, float volume, float lane_capacity, float lanes) {
  return speed_on(speed_curve(facility, area, lane_capacity, lanes), volume);
}

}  // namespace netinv
