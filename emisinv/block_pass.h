// The VMT pass a block of records at a time, for a run without an
// observer or with one: the records are taken field by field straight out
// of the read buffer, the divisions of a block are done in straight loops
// over it, and only then are the figures added, in record order. Every
// operation is the one add_record does, in the same precision, and every
// sum takes its additions in the same order, so the sums are the same to
// the bit.
//
// Only counted records add anything, and every counted record is of the
// counted state; so the county total row, the counted state's row and the
// state total row take the same additions in the same order. They are
// summed once, in the county total row, and copied to the state rows at the
// end of the pass (the counted state is the region's). The pass is taken
// this way only when the three rows
// agree at its start (they do in every run: all sums start at zero).
#pragma once

#include "emisinv/pass_tables.h"

namespace emisinv {

struct FactorsByRow;

// Whether the block pass may take the sums as they are.
bool block_pass_applies(const Sums& s, int counted_state);

// One block of `n` framed records from `first` on. Three builds: with an
// observer; without, plain; without, for AVX2, whose wider vectors take the
// figure loops and the sums of a run eight floats and four doubles a step
// (the same operations, so the same bits; never FMA, which would round a
// product and a sum as one). Without the AVX2 build emisinv takes 22% longer
// at the table limits (bench/README.md).
using BlockPass = void (*)(const unsigned char* first, int n, LastCodes& last, const Tables& t,
                           const FactorsByRow& by_row);
void pass_block_observed(const unsigned char* first, int n, LastCodes& last, const Tables& t,
                         const FactorsByRow& by_row);
void pass_block_base(const unsigned char* first, int n, LastCodes& last, const Tables& t,
                     const FactorsByRow& by_row);
[[gnu::target("avx2")]] void pass_block_avx2(const unsigned char* first, int n, LastCodes& last,
                                             const Tables& t, const FactorsByRow& by_row);

// Reads the file to its end, each block through `pass_block`.
void run_blocks(recio::RecordFile& vmt, const Tables& t, BlockPass pass_block);

}  // namespace emisinv
