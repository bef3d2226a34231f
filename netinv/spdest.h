// SPDEST: the average operating speed of one link in one hour, from the
// built-in speed model (speed limits, signals per mile, minimum speeds and
// the freeway speed at capacity).
#pragma once

namespace netinv {

// Speed in miles per hour. `facility` (1 to 9) and `area` (1 to 6) are
// whole numbers handed over as reals and truncated to table indices;
// `volume` is vehicles per hour on the link, `lane_capacity` the hourly
// capacity of one lane, `lanes` the number of lanes.
//
// A zero capacity times lanes is taken as a volume/capacity ratio of 0 on
// every facility type (the freeway curve then gives its zero-volume speed).
// Types outside the tables give 0; the link pass never passes them.
float spdest(float facility, float area, float volume, float lane_capacity, float lanes);

// SPDEST in two steps for a link's 24 hours: what its types, capacity and
// lanes fix, once; then the speed at each hourly volume, with the same
// operations as spdest and the same result.
struct SpeedCurve {
  bool known;  // facility and area types inside the tables
  bool freeway;
  float ms;  // minimum speed
  float tl, l, s0, d;
  float c, n;
};
SpeedCurve speed_curve(float facility, float area, float lane_capacity, float lanes);
float speed_on(const SpeedCurve& curve, float volume);
// speed_on for each of `count` volumes, by the kernel recio::kernel() chose.
void speeds_on(const SpeedCurve& curve, const float* volumes, float* speeds, int count);
// Its two kernels: the plain loops, and the same loops built for AVX2,
// whose wider vectors take eight volumes a step with the same operations
// (so the same bits). speeds_on_avx2 only where the processor has AVX2.
void speeds_on_base(const SpeedCurve& curve, const float* volumes, float* speeds, int count);
[[gnu::target("avx2")]] void speeds_on_avx2(const SpeedCurve& curve, const float* volumes,
                                            float* speeds, int count);

}  // namespace netinv
