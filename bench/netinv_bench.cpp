// Micro-benchmarks of the two pure routines of the link pass: GRIDAL, which
// splits a link over the 5-km grid, and SPDEST, the hourly speed estimate,
// also for a link's whole day in one call; and the reading of the control
// cards' node cards and link records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "netinv/gridal.h"
#include "netinv/network.h"
#include "netinv/spdest.h"
#include "recio/files.h"

namespace {

struct LinkEnds {
  float xa, ya, xb, yb;  // kilometres on the grid's coordinates
};

// Typical links of a region: most stay in one cell, some cross one or two
// grid lines, a freeway link crosses several.
constexpr std::array<LinkEnds, 8> kLinks = {{
    {471.2f, 4381.3f, 472.9f, 4382.1f},  // street, one cell
    {471.2f, 4381.3f, 473.4f, 4381.0f},  // street, one cell
    {474.1f, 4384.2f, 475.8f, 4385.9f},  // crosses an east line
    {463.9f, 4379.1f, 466.2f, 4380.7f},  // crosses a north line
    {469.0f, 4389.0f, 471.0f, 4391.0f},  // crosses both
    {430.5f, 4320.2f, 447.9f, 4338.8f},  // freeway, many lines
    {500.0f, 4400.0f, 500.0f, 4412.5f},  // due north along a line
    {520.7f, 4450.3f, 512.4f, 4450.3f},  // due west
}};

void BM_gridal_mix(benchmark::State& state) {
  netinv::Segments out;
  std::size_t i = 0;
  for (auto _ : state) {
    const LinkEnds& l = kLinks[i++ & 7];
    benchmark::DoNotOptimize(netinv::gridal(l.xa, l.ya, l.xb, l.yb, out));
    benchmark::DoNotOptimize(out.nseg);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_gridal_mix);

void BM_gridal_one_cell(benchmark::State& state) {
  netinv::Segments out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(netinv::gridal(471.2f, 4381.3f, 472.9f, 4382.1f, out));
    benchmark::DoNotOptimize(out.nseg);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_gridal_one_cell);

void BM_gridal_long_freeway(benchmark::State& state) {
  netinv::Segments out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(netinv::gridal(430.5f, 4320.2f, 447.9f, 4338.8f, out));
    benchmark::DoNotOptimize(out.nseg);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_gridal_long_freeway);

// One call per hour of a link, facility types 1 to 6 and area types 1 to 6,
// volumes from night to peak.
void BM_spdest(benchmark::State& state) {
  float volume = 10.0f;
  int k = 0;
  for (auto _ : state) {
    const float facility = static_cast<float>(k % 6 + 1);
    const float area = static_cast<float>(k / 6 % 6 + 1);
    benchmark::DoNotOptimize(netinv::spdest(facility, area, volume, 1800.0f, 2.0f));
    volume = volume > 4000.0f ? 10.0f : volume * 1.37f;
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_spdest);

// A link's 24 hourly speeds in one call, as the link pass asks for them:
// a signalled arterial and a freeway whose peak hours pass capacity.
void BM_speeds_on_day(benchmark::State& state) {
  const bool freeway = state.range(0) != 0;
  const netinv::SpeedCurve curve = netinv::speed_curve(freeway ? 1.0f : 3.0f, 2.0f, 1800.0f, 2.0f);
  std::array<float, 24> volumes, speeds;
  for (int h = 0; h < 24; ++h) volumes[h] = 300.0f + 260.0f * static_cast<float>(h % 12);
  for (auto _ : state) {
    netinv::speeds_on(curve, volumes.data(), speeds.data(), 24);
    benchmark::DoNotOptimize(speeds.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 24);
}
BENCHMARK(BM_speeds_on_day)->Arg(0)->Arg(1);

// A control-card file of 2000 node cards and 10000 link records, varied as
// a network's are, read from its first record to its last.
void BM_read_network(benchmark::State& state) {
  const std::string name = "/tmp/netinv_bench_cards." + std::to_string(::getpid());
  {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    std::fprintf(f, "BENCH\r\n");
    for (unsigned n = 1; n <= 2000; ++n)
      std::fprintf(f, "N%5u %10u %10u\r\n", n, 40000 + next(90000), 400000 + next(90000));
    std::fprintf(f, "END OF NODES\r\n");
    for (int k = 0; k < 10000; ++k)
      std::fprintf(f, "%5u%5u%1u%4u %4u      %2u%2u%2u%6u%6u\r\n", 1 + next(2000), 1 + next(2000),
                   1 + next(4), next(3000), 2500 + 1000 * next(4), 1 + next(6), 1 + next(4),
                   1 + next(90), 1000 * next(90), next(999999));
    std::fclose(f);
  }
  auto network = std::make_unique<netinv::Network>();
  auto& listing = *recio::open_text("/dev/null", recio::OpenMode::existing);
  for (auto _ : state) {
    auto& cards = *recio::open_text(name, recio::OpenMode::existing);
    network->link_count = 0;
    netinv::read_network(cards, listing, *network, nullptr);
    recio::close(cards);
    benchmark::DoNotOptimize(network->link_count);
  }
  std::remove(name.c_str());
  state.SetItemsProcessed(state.iterations() * 12000);
}
BENCHMARK(BM_read_network);

}  // namespace
