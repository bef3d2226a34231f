// Micro-benchmarks of the record I/O library: the F edit, formatted reads
// of link records (one over and over, and a varied set; in one go and field
// by field), and the VMT record
// written to and read from a record file, one by one and in blocks taken
// from the read buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "recio/edit_output.h"
#include "recio/files.h"
#include "recio/layout.h"
#include "recio/transfer.h"
#include "vmtrecord/vmt_record.h"

namespace {

// A channel that hands out the same record again and again, so that the
// read itself is measured and not a container.
class RepeatChannel final : public recio::TextChannel {
 public:
  explicit RepeatChannel(std::string_view record) : record_(record) {}
  recio::Status next_record(std::string_view& record) override {
    record = record_;
    return recio::Status::ok;
  }
  void put_record(std::string_view record) override { benchmark::DoNotOptimize(record.data()); }
  std::string_view name() const override { return "BENCH"; }

 private:
  std::string_view record_;
};

// Values of the listings and the reports: speeds, factors, VMT sums.
constexpr std::array<double, 8> kReals = {35.25, 0.95, 1.234567, 12.5, -0.04, 123456.789, 0.0, 2.5};

void BM_edit_real_F10_3(benchmark::State& state) {
  char field[10];
  std::size_t i = 0;
  for (auto _ : state) {
    recio::edit_real(field, 10, 3, 0, kReals[i++ & 7], 7);
    benchmark::DoNotOptimize(field);
  }
}
BENCHMARK(BM_edit_real_F10_3);

void BM_edit_real_F10_0_double(benchmark::State& state) {
  char field[10];
  double v = 1234567.875;
  for (auto _ : state) {
    recio::edit_real(field, 10, 0, 0, v, 16);
    benchmark::DoNotOptimize(field);
    v += 1.0;
  }
}
BENCHMARK(BM_edit_real_F10_0_double);

void BM_edit_real_scaled_F10_1(benchmark::State& state) {
  char field[10];
  double v = 1234.5;
  for (auto _ : state) {
    recio::edit_real(field, 10, 1, -3, v, 16);
    benchmark::DoNotOptimize(field);
    v += 0.25;
  }
}
BENCHMARK(BM_edit_real_scaled_F10_1);

const recio::RecordLayout kLinkRecord("2I5,I1,F4.2,1X,F4.2,6X,I2,I2,I2,2F6.0");

// Link records read from `cards` for as long as the benchmark runs: in one
// go (argument 0), or field by field as a record that is not plain is.
void read_link_records(benchmark::State& state, recio::TextChannel& cards) {
  const auto fixed = state.range(0) == 0 ? recio::Reader::FixedColumns::in_one_go
                                         : recio::Reader::FixedColumns::field_by_field;
  std::int16_t anode = 0, bnode = 0, area = 0, facility = 0, lanes = 0, zone = 0;
  float distance = 0, speed = 0, capacity = 0, volume = 0;
  for (auto _ : state) {
    recio::Reader in(cards, kLinkRecord, fixed);
    in(anode)(bnode)(area)(distance)(speed)(facility)(lanes)(zone)(capacity)(volume);
    const recio::Status s = in.finish();
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(volume);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_read_link_record(benchmark::State& state) {
  RepeatChannel cards(" 1234 43211042 0 3500       3 2 7  1800 12345");
  read_link_records(state, cards);
}
BENCHMARK(BM_read_link_record)->Arg(0)->Arg(1);

// Link records that differ from one to the next as a network's do, so that
// the branches of the field reads are not learnt from one record.
class CyclingChannel final : public recio::TextChannel {
 public:
  CyclingChannel() {
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
      seed = seed * 1664525u + 1013904223u;
      return (seed >> 8) % n;
    };
    for (auto& r : records_) {
      std::snprintf(r.data(), r.size(), "%5u%5u%1u%4u %4u      %2u%2u%2u%6u%6u", 1 + next(15000),
                    1 + next(15000), 1 + next(4), next(3000), 2500 + 1000 * next(4), 1 + next(6),
                    1 + next(4), 1 + next(90), 1000 * next(90), next(999999));
    }
  }
  recio::Status next_record(std::string_view& record) override {
    record = std::string_view(records_[next_++ % records_.size()].data());
    return recio::Status::ok;
  }
  void put_record(std::string_view record) override { benchmark::DoNotOptimize(record.data()); }
  std::string_view name() const override { return "BENCH"; }

 private:
  std::array<std::array<char, 64>, 4096> records_{};
  std::size_t next_ = 0;
};

void BM_read_varied_link_records(benchmark::State& state) {
  CyclingChannel cards;
  read_link_records(state, cards);
}
BENCHMARK(BM_read_varied_link_records)->Arg(0)->Arg(1);

const recio::RecordLayout kErrorLine2("1X,2I6,F10.3,F10.0,I5,6F10.3,2I6");

void BM_write_listing_record(benchmark::State& state) {
  RepeatChannel listing("");
  const float zero = 0.0f;
  for (auto _ : state) {
    recio::write(listing, kErrorLine2, std::int32_t{1234}, std::int32_t{4321}, 1.25f, 12345.0f,
                 std::int32_t{35}, zero, zero, zero, zero, zero, zero, std::int32_t{7},
                 std::int32_t{7});
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_write_listing_record);

// A scratch name in the working directory of the benchmark.
std::string scratch_name(const char* what) {
  return "bench-" + std::to_string(::getpid()) + "-" + what + ".vmt";
}

void BM_write_vmt_record(benchmark::State& state) {
  // Bytes go to /dev/null: the framing and the buffer are measured, not a disk.
  recio::RecordFile& out = *recio::open_records("/dev/null", recio::OpenMode::existing);
  vmtrecord::VmtRecord r{1917, 5125, 123456, 2346, 8};
  for (auto _ : state) {
    vmtrecord::write(out, r);
    ++r.pvmt;
  }
  recio::close(out);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 14);
}
BENCHMARK(BM_write_vmt_record);

void BM_read_vmt_record(benchmark::State& state) {
  constexpr int kRecords = 1 << 16;
  const std::string name = scratch_name("read");
  {
    recio::RecordFile& out = *recio::open_records(name, recio::OpenMode::new_file);
    for (int i = 0; i < kRecords; ++i) {
      vmtrecord::write(
          out, vmtrecord::VmtRecord{1917, 5125, i, 2346, static_cast<std::int16_t>(i % 24 + 1)});
    }
    recio::close(out);
  }
  recio::RecordFile* in = &*recio::open_records(name, recio::OpenMode::existing);
  vmtrecord::VmtRecord r;
  for (auto _ : state) {
    if (vmtrecord::read(*in, r) != recio::Status::ok) {
      state.PauseTiming();
      recio::close(*in);
      in = &*recio::open_records(name, recio::OpenMode::existing);
      state.ResumeTiming();
      (void)vmtrecord::read(*in, r);
    }
    benchmark::DoNotOptimize(r);
  }
  recio::close(*in, recio::Disposition::remove);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 14);
}
BENCHMARK(BM_read_vmt_record);

// The whole file read as emisinv reads the VMT file: blocks of up to 1024
// records out of the buffer, read() for the records between.
void BM_read_buffered_vmt_records(benchmark::State& state) {
  constexpr int kRecords = 1 << 16;
  const std::string name = scratch_name("buffered");
  {
    recio::RecordFile& out = *recio::open_records(name, recio::OpenMode::new_file);
    for (int i = 0; i < kRecords; ++i) {
      vmtrecord::write(
          out, vmtrecord::VmtRecord{1917, 5125, i, 2346, static_cast<std::int16_t>(i % 24 + 1)});
    }
    recio::close(out);
  }
  for (auto _ : state) {
    recio::RecordFile& in = *recio::open_records(name, recio::OpenMode::existing);
    std::size_t records = 0;
    while (true) {
      const unsigned char* first = nullptr;
      const std::size_t n = in.read_buffered(vmtrecord::kVmtRecordBytes, 1024, first);
      if (n > 0) {
        benchmark::DoNotOptimize(first);
        records += n;
        continue;
      }
      vmtrecord::VmtRecord r;
      if (vmtrecord::read(in, r) != recio::Status::ok) break;
      benchmark::DoNotOptimize(r);
      ++records;
    }
    if (records != kRecords) state.SkipWithError("records lost");
    recio::close(in);
  }
  std::remove(name.c_str());
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.SetBytesProcessed(state.iterations() * kRecords * 14);
}
BENCHMARK(BM_read_buffered_vmt_records);

}  // namespace
