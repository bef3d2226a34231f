// The commands run in the process that calls them (the fuzz targets run
// them again and again): a second run of a command sees only its own
// files, never the sums of the run before.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
  o.diff = std::string_view(output).ends_with(".svg") && second[0] != '\0';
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
  for (const Command& c :
       {Command{"summary", vmtfile::run_summary, vmtfile::Format::text, "", 0},
        Command{"summary", vmtfile::run_summary, vmtfile::Format::csv, "", 0},
        Command{"diff", vmtfile::run_diff, vmtfile::Format::csv, "b.vmt", 1},
        Command{"diff", vmtfile::run_diff, vmtfile::Format::text, "a.vmt", 0},
        Command{"csv", vmtfile::run_csv, vmtfile::Format::csv, "", 0},
        Command{"map", vmtfile::run_map, vmtfile::Format::text, "", 0},
        Command{"map --diff", vmtfile::run_map, vmtfile::Format::text, "b.vmt", 0}}) {
    // A map's output must end in .svg to be taken for a map of the change.
    const std::string ext = std::string_view(c.name).starts_with("map") ? ".svg" : ".out";
    const auto out = [&ext](const char* stem) { return std::string(stem) + ext; };
    ASSERT_EQ(c.run(options(s, "a.vmt", out("first").c_str(), c.format, c.second)), c.status)
        << c.name;
    const std::string first = s.read(out("first"));
    ASSERT_EQ(c.run(options(s, "a.vmt", out("second").c_str(), c.format, c.second)), c.status)
        << c.name;
    EXPECT_EQ(s.read(out("second")), first) << c.name << ": the second run differs";
    c.run(options(s, "other.vmt", out("other").c_str(), c.format, c.second));
    ASSERT_EQ(c.run(options(s, "a.vmt", out("third").c_str(), c.format, c.second)), c.status)
        << c.name;
    EXPECT_EQ(s.read(out("third")), first) << c.name << ": the run after another file differs";
  }
}

}  // namespace
