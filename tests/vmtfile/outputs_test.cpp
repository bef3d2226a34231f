// No output destroyed: every command that writes a file leaves what was
// there when its input is missing or corrupt, refuses an output that is
// its input by another name, and puts a finished output in place whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch.h"
#include "test_records.h"

namespace {

using test_support::Scratch;
using vmtfile_test::Rec;

const std::string kVmtfile = VMTFILE_BIN;
const std::string kOld = "the output of an earlier run\n";

std::vector<Rec> many_records() {
  std::vector<Rec> records;
  for (int i = 0; i < 3000; ++i)
    records.push_back({static_cast<std::int16_t>(101 + i % 33 * 100 + i % 41),
                       static_cast<std::int16_t>(1211 + 1000 * (i % 9)), 1000 + i, 3000,
                       static_cast<std::int16_t>(1 + i % 24)});
  return records;
}

// Each command that writes a file, with OUT for its output and IN (and
// good.vmt as the second file of a comparison) for its input.
const std::vector<std::vector<std::string>> kCommands = {
    {"csv", "IN", "-o", "OUT"},
    {"summary", "IN", "-o", "OUT"},
    {"summary", "IN", "--format", "json", "-o", "OUT"},
    {"map", "IN", "-o", "OUT"},
    {"map", "--diff", "good.vmt", "IN", "-o", "OUT"},
    {"diff", "good.vmt", "IN", "-o", "OUT"},
};

std::vector<std::string> with(std::vector<std::string> args, const std::string& in,
                              const std::string& out) {
  for (std::string& a : args) a = a == "IN" ? in : a == "OUT" ? out : a;
  return args;
}

std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) s += " " + a;
  return s;
}

int trouble(const std::vector<std::string>& args) { return args[0] == "diff" ? 2 : 1; }

TEST(NoOutputDestroyed, BadInputLeavesTheOldOutput) {
  std::string corrupt = vmtfile_test::vmt_file(many_records());
  corrupt[corrupt.size() - 2] = '\x00';  // the last record's trailing length byte
  for (const auto& command : kCommands)
    for (const char* input : {"missing.vmt", "corrupt.vmt", "text.vmt"}) {
      Scratch s;
      s.write("good.vmt", vmtfile_test::vmt_file(many_records()));
      s.write("corrupt.vmt", corrupt);
      s.write("text.vmt", "no VMT file\n");
      s.write("out.svg", kOld);
      const auto before = s.files();
      const auto args = with(command, input, "out.svg");
      const auto r = s.run(kVmtfile, args);
      EXPECT_EQ(r.status, trouble(args)) << joined(args);
      EXPECT_NE(r.err.find(input), std::string::npos) << joined(args) << ": " << r.err;
      EXPECT_EQ(s.read("out.svg"), kOld) << joined(args);
      EXPECT_EQ(s.files(), before) << joined(args) << ": no file left beside it";
    }
}

TEST(NoOutputDestroyed, OutputThatIsTheInputByALinkIsRefused) {
  for (const auto& command : kCommands)
    for (const bool hard : {true, false}) {
      Scratch s;
      const std::string bytes = vmtfile_test::vmt_file(many_records());
      s.write("good.vmt", bytes);
      s.write("in.vmt", bytes);
      const std::string link = "other-name.svg";
      if (hard)
        std::filesystem::create_hard_link(s.path("in.vmt"), s.path(link));
      else
        std::filesystem::create_symlink("in.vmt", s.path(link));
      const auto args = with(command, "in.vmt", link);
      const auto r = s.run(kVmtfile, args);
      EXPECT_EQ(r.status, trouble(args)) << joined(args) << (hard ? " hard link" : " symlink");
      EXPECT_NE(r.err.find("is the input file"), std::string::npos) << r.err;
      EXPECT_EQ(s.read("in.vmt"), bytes) << joined(args);
      EXPECT_EQ(s.files().size(), 3u) << joined(args);
    }
}

// The input is opened and read before any output is touched: with both a
// bad input and an output that cannot be made, the message is the input's.
TEST(NoOutputDestroyed, InputCheckedBeforeTheOutputIsOpened) {
  for (const auto& command : kCommands) {
    Scratch s;
    s.write("good.vmt", vmtfile_test::vmt_file(many_records()));
    s.write("text.vmt", "no VMT file\n");
    const auto args = with(command, "text.vmt", "nodir/out.svg");
    const auto r = s.run(kVmtfile, args);
    EXPECT_EQ(r.status, trouble(args)) << joined(args);
    EXPECT_NE(r.err.find("text.vmt: not a VMT record file"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("nodir"), std::string::npos) << r.err;
  }
}

TEST(NoOutputDestroyed, FinishedOutputReplacesTheOldOneWhole) {
  for (const auto& command : kCommands) {
    Scratch s;
    s.write("good.vmt", vmtfile_test::vmt_file(many_records()));
    s.write("in.vmt", vmtfile_test::vmt_file(many_records()));
    s.write("target.svg", kOld);
    ::chmod(s.path("target.svg").c_str(), 0640);
    std::filesystem::create_symlink("target.svg", s.path("link.svg"));
    const auto args = with(command, "in.vmt", "link.svg");
    const auto r = s.run(kVmtfile, args);
    EXPECT_EQ(r.status, 0) << joined(args) << ": " << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(s.path("link.svg"))) << "the link stays a link";
    const std::string written = s.read("target.svg");
    EXPECT_NE(written, kOld) << joined(args);
    EXPECT_GT(written.size(), 100u) << joined(args);
    struct stat st {};
    ::stat(s.path("target.svg").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its mode";
    EXPECT_EQ(s.files(), (std::vector<std::string>{"good.vmt", "in.vmt", "link.svg", "target.svg"}))
        << joined(args);
  }
}

}  // namespace
