// What the process-discipline tests share: the binaries, the example region
// with its VMT file, runs of the real programs in a scratch directory, and
// the checks every case makes (files unchanged, no temporary left).
#pragma once

#include <string>
#include <vector>

#include "child.h"
#include "scratch.h"

namespace process_case {

using test_support::ChildResult;
using test_support::Limits;
using test_support::Scratch;
using test_support::Snapshot;

extern const std::string kNetinv;
extern const std::string kEmisinv;
extern const std::string kVmtfile;
extern const std::string kInventory;

// The example region, its VMT file region.vmt (INVENT.PRT removed) and
// cut.vmt, the first 5000 bytes of it (no end mark).
void vmt_region(const Scratch& s);

// Runs `program ARGS` in the scratch directory with `input` as standard input.
ChildResult run_in(const Scratch& s, const std::string& program,
                   const std::vector<std::string>& args, const std::string& input = "",
                   const Limits& limits = {});

// Regular files by name with their bytes (pipes and links left out).
Snapshot regular_files(const Scratch& s);
std::vector<std::string> names(const Snapshot& files);
// Names holding ".tmp-", in every directory under the scratch directory.
std::vector<std::string> temporaries(const Scratch& s);
int lines_in(const std::string& text);

// Every file of `before` is in `after` with the same bytes, except those
// named in `outputs` (they may change or go).
void expect_unchanged_except(const Snapshot& before, const Snapshot& after,
                             const std::vector<std::string>& outputs);
inline void expect_unchanged(const Snapshot& before, const Snapshot& after) {
  expect_unchanged_except(before, after, {});
}

}  // namespace process_case
