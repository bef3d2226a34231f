// The record lanes of the block pass: the fields of framed VMT records
// taken out of the read buffer into vector lanes, and the vectors of four
// lanes its sums are taken in. GCC vector extensions only; a function built
// for AVX2 that inlines them gets the wider instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vmtrecord/vmt_record.h"

namespace emisinv::lanes {

constexpr std::size_t kFramed = vmtrecord::kFramedBytes;
// Where each field lies in a record's data.
constexpr std::size_t kPgridAt = offsetof(vmtrecord::VmtRecord, pgrid);
constexpr std::size_t kPcodesAt = offsetof(vmtrecord::VmtRecord, pcodes);
constexpr std::size_t kPvmtAt = offsetof(vmtrecord::VmtRecord, pvmt);
constexpr std::size_t kPspedAt = offsetof(vmtrecord::VmtRecord, psped);

[[gnu::always_inline]] inline std::int16_t int16_at(const unsigned char* b) {
  std::int16_t v;
  std::memcpy(&v, b, sizeof v);
  return v;
}
[[gnu::always_inline]] inline std::int32_t int32_at(const unsigned char* b) {
  std::int32_t v;
  std::memcpy(&v, b, sizeof v);
  return v;
}

[[gnu::always_inline]] inline std::uint16_t uint16_at(const unsigned char* b) {
  std::uint16_t v;
  std::memcpy(&v, b, sizeof v);
  return v;
}

// The PGRID, PCODES, PVMT and PSPED fields of eight records from `r` on
// (each at its data, one byte into its frame), in lanes: sixteen bytes of
// each record (its twelve, its length bytes and two bytes of the next
// record, which must be there), the eight taken apart as a table of words
// turned on its side.
using Short8 = std::int16_t __attribute__((vector_size(16)));
using UShort8 = std::uint16_t __attribute__((vector_size(16)));
using UInt4 = std::uint32_t __attribute__((vector_size(16)));
using ULong2 = std::uint64_t __attribute__((vector_size(16)));

struct Fields8 {
  UShort8 pgrid, pcodes, psped;
  UInt4 pvmt[2];  // of records 0-3 and 4-7
};

// Lanes of two vectors interleaved: the low or the high halves of each.
[[gnu::always_inline]] inline UShort8 lo_words(UShort8 a, UShort8 b) {
  return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
[[gnu::always_inline]] inline UShort8 hi_words(UShort8 a, UShort8 b) {
  return __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
[[gnu::always_inline]] inline UInt4 lo_pairs(UInt4 a, UInt4 b) {
  return __builtin_shufflevector(a, b, 0, 4, 1, 5);
}
[[gnu::always_inline]] inline UInt4 hi_pairs(UInt4 a, UInt4 b) {
  return __builtin_shufflevector(a, b, 2, 6, 3, 7);
}
[[gnu::always_inline]] inline ULong2 lo_quads(ULong2 a, ULong2 b) {
  return __builtin_shufflevector(a, b, 0, 2);
}
[[gnu::always_inline]] inline ULong2 hi_quads(ULong2 a, ULong2 b) {
  return __builtin_shufflevector(a, b, 1, 3);
}

[[gnu::always_inline]] inline void fields8(const unsigned char* r, Fields8& f) {
  UShort8 a[8];
  for (int i = 0; i < 8; ++i) std::memcpy(&a[i], r + i * kFramed, sizeof a[i]);
  UInt4 head[4], tail[4];  // words 0-3 and 4-7 of two records, interleaved
  for (int i = 0; i < 4; ++i) {
    head[i] = reinterpret_cast<UInt4>(lo_words(a[2 * i], a[2 * i + 1]));
    tail[i] = reinterpret_cast<UInt4>(hi_words(a[2 * i], a[2 * i + 1]));
  }
  const auto h03 = reinterpret_cast<ULong2>(lo_pairs(head[0], head[1]));
  const auto h47 = reinterpret_cast<ULong2>(lo_pairs(head[2], head[3]));
  const auto t03 = reinterpret_cast<ULong2>(lo_pairs(tail[0], tail[1]));
  const auto t47 = reinterpret_cast<ULong2>(lo_pairs(tail[2], tail[3]));
  f.pgrid = reinterpret_cast<UShort8>(lo_quads(h03, h47));
  f.pcodes = reinterpret_cast<UShort8>(hi_quads(h03, h47));
  f.psped = reinterpret_cast<UShort8>(lo_quads(t03, t47));
  // PVMT: its low and high words side by side, then interleaved.
  const auto v03 = reinterpret_cast<ULong2>(hi_pairs(head[0], head[1]));
  const auto v47 = reinterpret_cast<ULong2>(hi_pairs(head[2], head[3]));
  const auto vmt_low = reinterpret_cast<UShort8>(lo_quads(v03, v47));
  const auto vmt_high = reinterpret_cast<UShort8>(hi_quads(v03, v47));
  f.pvmt[0] = reinterpret_cast<UInt4>(lo_words(vmt_low, vmt_high));
  f.pvmt[1] = reinterpret_cast<UInt4>(hi_words(vmt_low, vmt_high));
}

// Whether any lane of a comparison holds.
[[gnu::always_inline]] inline bool any(const Short8& mask) {
  std::uint64_t half[2];
  std::memcpy(half, &mask, sizeof half);
  return (half[0] | half[1]) != 0;
}

// Four lanes of single and of double precision, for sums taken side by
// side: each lane takes its own additions in its own order.
using Float4 = float __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));

// By reference: a vector of doubles returned by value would change the
// calling convention with the vector width.
template <class V>
inline void load(V& v, const void* from) {
  std::memcpy(&v, from, sizeof v);
}
inline Float4 load4(const float* from) {
  Float4 v;
  load(v, from);
  return v;
}
template <class V>
inline void store(void* to, const V& v) {
  std::memcpy(to, &v, sizeof v);
}

// The words of a record's data as fields8 takes them apart.
static_assert(kPgridAt == 0 && kPcodesAt == 2 && kPvmtAt == 4 && kPspedAt == 8);

}  // namespace emisinv::lanes
