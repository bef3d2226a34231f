// Micro-benchmarks of emisinv's VMT pass: a file of records as netinv
// writes them (links of one to three cells, hour by hour, a third of them
// in the counted state) passed whole, with and without an observer, and
// the same records added one at a time as add_record does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "emisinv/run_state.h"
#include "emisinv/vmt_pass.h"
#include "recio/files.h"

namespace {

using vmtrecord::VmtRecord;

// A listing that takes no lines (the records are all good).
class NoListing final : public recio::TextChannel {
 public:
  recio::Status next_record(std::string_view&) override { return recio::Status::end_of_file; }
  void put_record(std::string_view) override {}
  std::string_view name() const override { return "NONE"; }
};

class CountingObserver final : public emisinv::RecordObserver {
 public:
  void on_record(const VmtRecord&, unsigned, const emisinv::RecordFigures& added) override {
    vmt += added.vmt;
  }
  float vmt = 0.0f;
};

std::vector<VmtRecord> netinv_like_records(int links) {
  std::vector<VmtRecord> records;
  std::uint32_t x = 12345;
  const auto next = [&x](std::uint32_t n) {
    x = x * 1103515245u + 12345u;
    return (x >> 8) % n;
  };
  for (int l = 0; l < links; ++l) {
    const int county = static_cast<int>(next(9)) + 1;
    const int state = county >= 6 && county <= 9 ? 2 : 1;
    const auto pcodes =
        static_cast<std::int16_t>(1000 * county + 100 * state + 10 * (next(3) + 1) + 1);
    const int cells = static_cast<int>(next(3)) + 1;
    std::int16_t grid[3];
    for (auto& g : grid) g = static_cast<std::int16_t>(100 * (next(33) + 1) + next(41) + 1);
    for (std::int16_t h = 1; h <= 24; ++h)
      for (int k = 0; k < cells; ++k)
        records.push_back({grid[k], pcodes, static_cast<std::int32_t>(next(200000)),
                           static_cast<std::int16_t>(300 + next(5200)), h});
  }
  return records;
}

void load_factors(emisinv::EmissionFactors& factors) {
  for (int s = 1; s <= emisinv::kTopSpeed; ++s)
    for (int p = 1; p <= emisinv::kPollutants; ++p)
      for (int a = 1; a <= emisinv::kAreas; ++a)
        for (int c = 1; c <= emisinv::kClasses; ++c)
          factors.gpm[s][p][a][c] = 1.0f + 0.1f * static_cast<float>(s * p + a + c);
}

// The records in a scratch file of the working directory, removed at exit.
struct RecordsFile {
  std::string name = "bench-" + std::to_string(::getpid()) + "-pass.vmt";
  std::vector<VmtRecord> records = netinv_like_records(4000);
  RecordsFile() {
    recio::RecordFile& out = *recio::open_records(name, recio::OpenMode::new_file);
    for (const VmtRecord& r : records) vmtrecord::write(out, r);
    recio::close(out);
  }
  ~RecordsFile() { ::unlink(name.c_str()); }
};

const RecordsFile& records_file() {
  static const RecordsFile file;
  return file;
}

void pass_file(benchmark::State& state, emisinv::RecordObserver* observer) {
  const RecordsFile& file = records_file();
  auto run = std::make_unique<emisinv::RunState>();
  load_factors(run->factors);
  NoListing listing;
  for (auto _ : state) {
    run->sums = {};
    recio::RecordFile& in = *recio::open_records(file.name, recio::OpenMode::existing);
    emisinv::run_vmt_pass(in, run->seasonal, run->factors, run->sums, run->flags, listing,
                          observer);
    recio::close(in);
    benchmark::DoNotOptimize(run->sums.tvmt);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(file.records.size()));
}

void BM_vmt_pass_file(benchmark::State& state) { pass_file(state, nullptr); }
BENCHMARK(BM_vmt_pass_file);

void BM_vmt_pass_file_observed(benchmark::State& state) {
  CountingObserver observer;
  pass_file(state, &observer);
  benchmark::DoNotOptimize(observer.vmt);
}
BENCHMARK(BM_vmt_pass_file_observed);

// The records in memory, one add_record each: the pass as it was before it
// took blocks.
void BM_vmt_pass_record_by_record(benchmark::State& state) {
  const std::vector<VmtRecord>& records = records_file().records;
  auto run = std::make_unique<emisinv::RunState>();
  load_factors(run->factors);
  NoListing listing;
  for (auto _ : state) {
    run->sums = {};
    for (const VmtRecord& r : records)
      emisinv::add_record(r, run->seasonal, run->factors, run->sums, run->flags, listing);
    benchmark::DoNotOptimize(run->sums.tvmt);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_vmt_pass_record_by_record);

}  // namespace
