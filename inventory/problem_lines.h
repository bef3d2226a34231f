// The problem lines netinv writes to its listing and emisinv to its report,
// each of a kind named by a token: what run.json counts, and what a strict
// run fails on. The texts are the programs' own, as their record layouts
// write them; a test holds every layout of both programs against this table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace inventory {

struct ProblemKind {
  const char* token;  // run.json's kind
  const char* text;   // the line's text after its leading blanks
};

// Every kind of problem line of netinv's listing, then of emisinv's report.
extern const ProblemKind kListingProblems[];
extern const std::size_t kListingProblemCount;
extern const ProblemKind kReportProblems[];
extern const std::size_t kReportProblemCount;

// The kind of a line of `kinds` (the line's text after its leading blanks
// begins with the kind's text); null for any other line.
const ProblemKind* problem_kind(std::string_view line, const ProblemKind* kinds, std::size_t count);

// First lines kept of each kind.
inline constexpr std::size_t kFirstLines = 5;

struct ProblemCount {
  const ProblemKind* kind;
  std::size_t count = 0;
  std::vector<std::string> first_lines;  // at most kFirstLines, as written
};

// The problem lines of a file's lines, by kind in the order of their first
// line; `all` gets every problem line (for a failure's reasons).
std::vector<ProblemCount> count_problems(const std::vector<std::string>& lines,
                                         const ProblemKind* kinds, std::size_t count,
                                         std::vector<std::string>* all = nullptr);

std::size_t problem_line_total(const std::vector<ProblemCount>& problems);

}  // namespace inventory
