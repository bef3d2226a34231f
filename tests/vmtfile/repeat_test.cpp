// The commands run in the process that calls them (the fuzz targets run
// them again and again): a second run of a command sees only its own
// files, never the sums of the run before.
#include <gtest/gtest.h>

#include <string>

#include "scratch.h"
#include "test_records.h"
#include "vmtfile/commands.h"

namespace {

using test_support::Scratch;
using vmtfile_test::Rec;
using vmtfile_test::vmt_file;

vmtfile::Options options(const Scratch& s, const char* input, const char* output,
                         vmtfile::Format format, const char* second = "") {
  vmtfile::Options o;
  o.input = s.path(input);
  o.second = second[0] != '\0' ? s.path(second) : "";
  o.output = s.path(output);
  o.format = format;
  return o;
}

// Each command twice over the same files writes the same bytes twice, and
// after a run over another file the same bytes again.
TEST(RepeatedCommands, StartFromNothing) {
  Scratch s;
  s.write("a.vmt", vmt_file({{101, 2611, 5000, 3000, 1}, {3341, 2711, 1200, 4500, 24}}));
  s.write("b.vmt", vmt_file({{101, 2611, 5000, 3000, 1}, {1203, 1311, 700, 2500, 8}}));
  s.write("other.vmt", vmt_file({{2020, 5121, 99999, 5000, 12}}));
  struct Command {
    const char* name;
    int (*run)(const vmtfile::Options&);
    vmtfile::Format format;
    const char* second;
    int status;
  };
  for (const Command& c : {Command{"summary", vmtfile::run_summary, vmtfile::Format::text, "", 0},
                           Command{"summary", vmtfile::run_summary, vmtfile::Format::csv, "", 0},
                           Command{"diff", vmtfile::run_diff, vmtfile::Format::csv, "b.vmt", 1},
                           Command{"diff", vmtfile::run_diff, vmtfile::Format::text, "a.vmt", 0},
                           Command{"csv", vmtfile::run_csv, vmtfile::Format::csv, "", 0}}) {
    const auto o = options(s, "a.vmt", "first.out", c.format, c.second);
    ASSERT_EQ(c.run(o), c.status) << c.name;
    const std::string first = s.read("first.out");
    ASSERT_EQ(c.run(options(s, "a.vmt", "second.out", c.format, c.second)), c.status) << c.name;
    EXPECT_EQ(s.read("second.out"), first) << c.name << ": the second run differs";
    c.run(options(s, "other.vmt", "other.out", c.format, c.second));
    ASSERT_EQ(c.run(options(s, "a.vmt", "third.out", c.format, c.second)), c.status) << c.name;
    EXPECT_EQ(s.read("third.out"), first) << c.name << ": the run after another file differs";
  }
}

}  // namespace
