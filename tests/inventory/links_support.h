// What the tests of inventory links share: the table read back from its
// CSV, netinv run on the same inputs, and the checks that tie the two.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scratch.h"

namespace links_test {

using test_support::Scratch;

// The CSV: the header's names and each row's fields by name.
struct Table {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
};

// Parses RFC 4180 text with CR LF line ends (quoted fields included);
// records test failures for anything else.
Table parse_csv(const std::string& text);

// "123.45" as 12345, exactly.
std::int64_t hundredths(const std::string& two_decimals);

// Copies the files of `from` into the scratch directory.
void copy_region(const Scratch& s, const std::string& from);

// Runs `inventory links ARGS` in the scratch directory.
test_support::RunResult run_links(const Scratch& s, const std::vector<std::string>& args);

// netinv's figures for a region: run in a sub-directory `netinv` holding
// a copy of the scratch directory's inputs.
struct NetinvRun {
  long records_read = -1;
  long bypassed = -1;
  std::string vmt;  // the VMT file's bytes
};
NetinvRun run_netinv(const Scratch& s);

// The checks that must hold between the table and netinv's run.
void expect_table_agrees(const Table& table, const NetinvRun& netinv);

}  // namespace links_test
