// One row of "What bad input gets" as a test case: good input files with
// one fault put in, the run of the real binary, and what it must give: exit
// status, console texts, the fatal report, the files it leaves. Every case
// also checks that no file that was there before the run has changed,
// except those it names as replaced.
#pragma once

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "scratch.h"

namespace badinput {

using test_support::can_run_unprivileged;
using test_support::Limits;
using test_support::RunResult;
using test_support::Scratch;
using test_support::Snapshot;

// Input files by name.
using Files = std::map<std::string, std::string>;

struct Case {
  std::string name;
  std::function<void(Files&)> spoil;            // the fault, put into the good files
  std::function<void(const Scratch&)> prepare;  // after writing them: directories, modes
  std::string replies;                          // console input; empty: the usual names
  Limits limits;
  int status = 0;
  std::vector<std::string> console;   // texts shown on standard output, in this order
  std::string report;                 // what follows "run-time error " on standard error; "" none
  std::vector<std::string> created;   // files left that were not there before, sorted
  std::vector<std::string> replaced;  // files that were there and may change
  std::function<void(const Scratch&, const RunResult&)> check;  // anything more

  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// Runs `binary` on the case and checks it.
void run_case(const std::string& binary, const Case& c, Files files,
              const std::string& usual_replies);

// The test name of a case.
inline std::string case_name(const Case& c) { return c.name; }

// `text` with the first `from` replaced by `to`; fails the test when absent.
std::string replaced(std::string text, const std::string& from, const std::string& to);

bool contains(const std::string& text, const std::string& part);

// Lines joined as the records of a text file, each ending in LF.
std::string lines(const std::vector<std::string>& records);

// Bytes that are no text: a fixed pseudo-random run of `n` bytes.
std::string garbage(std::size_t n, unsigned seed);

}  // namespace badinput
