// The sub-commands of vmtfile. Each returns the exit status: 0 done, 1 the
// file is not clean (check) or could not be read or written.
#pragma once

#include <string>

namespace vmtfile {

enum class Measure { vmt, speed };

struct Options {
  std::string input;
  std::string output;  // empty: standard output
  int hour = 0;        // map: 1 to 24, or 0 for the whole day
  Measure what = Measure::vmt;
};

int run_csv(const Options& options);
int run_check(const Options& options);
int run_summary(const Options& options);
int run_map(const Options& options);

// The command line: picks the sub-command, checks its arguments (status 2
// and a one-line message when they are wrong) and runs it.
int run(int argc, char** argv);

}  // namespace vmtfile
