// The sub-commands of vmtfile. Each returns the exit status: 0 done, 1 the
// file is not clean (check) or could not be read or written; diff: 0 the
// same records, 1 they differ, 2 trouble.
#pragma once

#include <string>

namespace vmtfile {

enum class Measure { vmt, speed };
enum class Format { text, csv, json };
enum class Scale { linear, log, quantile };
enum class Extent { full, data };

struct Options {
  std::string input;
  std::string second;  // diff and map --diff: file B (input is A)
  std::string output;  // empty: standard output
  std::string region;  // --region FILE; empty: REGION beside the VMT file, or the built-in region
  int hour = 0;        // map: 1 to 24, or 0 for the whole day
  Measure what = Measure::vmt;
  Format format = Format::text;
  Scale scale = Scale::quantile;
  Extent extent = Extent::full;
  bool diff = false;  // map --diff
};

int run_csv(const Options& options);
int run_check(const Options& options);
int run_summary(const Options& options);
int run_map(const Options& options);
int run_diff(const Options& options);

// The command line: picks the sub-command, checks its arguments (status 2
// and a one-line message when they are wrong) and runs it.
int run(int argc, char** argv);

}  // namespace vmtfile
