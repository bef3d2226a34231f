// Outputs by any name the file system takes, the same in every command:
// names of up to 255 bytes, a dangling symbolic link (the file it names is
// made, the link stays), and the VMT file on a named pipe, read once and
// whole by every vmtfile command. The real binaries in scratch directories.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "process_case.h"

namespace {

namespace fs = std::filesystem;
using namespace process_case;
using test_support::StartedChild;

// A command with one output named by `{}` in its arguments.
struct Writer {
  const char* name;
  const std::string& binary;
  std::vector<std::string> args;
  const char* suffix;  // what the output's name must end in
  bool timed = false;  // the output holds the time of the run (netCDF's history)
};

const Writer kWriters[] = {
    {"vmtfile csv", kVmtfile, {"csv", "region.vmt", "-o", "{}"}, ".csv"},
    {"vmtfile summary", kVmtfile, {"summary", "region.vmt", "-o", "{}"}, ".txt"},
    {"vmtfile map", kVmtfile, {"map", "region.vmt", "-o", "{}"}, ".svg"},
    {"vmtfile diff", kVmtfile, {"diff", "region.vmt", "region.vmt", "-o", "{}"}, ".txt"},
    {"inventory links", kInventory, {"links", "-o", "{}"}, ".csv"},
    {"inventory links --map", kInventory, {"links", "-o", "links.csv", "--map", "{}"}, ".svg"},
    {"inventory grid", kInventory, {"grid", "-o", "{}"}, ".nc", true},
    {"inventory grid --csv", kInventory, {"grid", "--csv", "{}"}, ".csv"},
};

std::vector<std::string> with_output(std::vector<std::string> args, const std::string& out) {
  for (std::string& a : args)
    if (a == "{}") a = out;
  return args;
}

// What the command writes under a plain short name.
std::string plain_output(const Writer& w, int& status) {
  Scratch s;
  vmt_region(s);
  const std::string name = std::string("plain") + w.suffix;
  const ChildResult r = run_in(s, w.binary, with_output(w.args, name));
  status = r.status;
  return s.read(name);
}

void expect_same_output(const Writer& w, const std::string& got, const std::string& plain) {
  if (w.timed) {
    EXPECT_EQ(got.substr(0, 4), "\x89HDF");
    EXPECT_LT(std::max(got.size(), plain.size()) - std::min(got.size(), plain.size()), 1024u);
  } else {
    EXPECT_TRUE(got == plain) << "not what a short name gets";
  }
}

// Every name the file system accepts is written: the temporary's name is
// cut short beside it. One byte more is refused with the system's reason.
TEST(OutputNames, LongestNamesWrittenByEveryCommand) {
  for (const Writer& w : kWriters) {
    int plain_status = -1;
    const std::string plain = plain_output(w, plain_status);
    for (const std::size_t length : {245u, 250u, 255u, 256u}) {
      SCOPED_TRACE(std::string(w.name) + ", " + std::to_string(length) + " bytes");
      Scratch s;
      vmt_region(s);
      const Snapshot before = regular_files(s);
      const std::string suffix = w.suffix;
      const std::string name = std::string(length - suffix.size(), 'n') + suffix;
      const ChildResult r = run_in(s, w.binary, with_output(w.args, name));
      if (length <= 255) {
        EXPECT_EQ(r.status, plain_status) << r.err;
        expect_same_output(w, s.read(name), plain);
      } else {
        EXPECT_EQ(r.status, w.binary == kVmtfile && w.args[0] == "diff" ? 2 : 1);
        EXPECT_NE(r.err.find("File name too long"), std::string::npos) << r.err;
        EXPECT_EQ(lines_in(r.err), 1) << r.err;
      }
      EXPECT_EQ(temporaries(s), std::vector<std::string>{});
      expect_unchanged_except(before, regular_files(s), {"links.csv"});
    }
  }
}

// A dangling symbolic link as output: the file it names is made (as for a
// link to a file that exists) and the link stays; a link into a directory
// that does not exist is refused with the reason, the link left as it is.
TEST(OutputNames, DanglingLinkMakesTheFileItNames) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    int plain_status = -1;
    const std::string plain = plain_output(w, plain_status);
    Scratch s;
    vmt_region(s);
    s.make_dir("d");
    const std::string link = std::string("link") + w.suffix;
    const std::string made = std::string("d/made") + w.suffix;
    fs::create_symlink(std::string("made") + w.suffix, s.path("d/" + link));
    fs::create_symlink("d/" + link, s.path(link));  // a chain, each relative to its directory
    const Snapshot before = regular_files(s);
    ChildResult r = run_in(s, w.binary, with_output(w.args, link));
    EXPECT_EQ(r.status, plain_status) << r.err;
    expect_same_output(w, s.read(made), plain);
    EXPECT_TRUE(fs::is_symlink(s.path(link)));
    EXPECT_EQ(temporaries(s), std::vector<std::string>{});

    const std::string nowhere = std::string("nowhere") + w.suffix;
    fs::create_symlink(std::string("no-such-dir/x") + w.suffix, s.path(nowhere));
    r = run_in(s, w.binary, with_output(w.args, nowhere));
    EXPECT_EQ(r.status, w.binary == kVmtfile && w.args[0] == "diff" ? 2 : 1);
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_symlink(s.path(nowhere)));
    EXPECT_EQ(temporaries(s), std::vector<std::string>{});
    expect_unchanged_except(before, regular_files(s), {"links.csv"});
  }
}

// ------------------------------------------------ the VMT file on a pipe

struct PipeRead {
  const char* name;
  std::vector<std::string> args;  // in.vmt is the pipe
  const char* output;             // the file written, or "" for standard output
};

const PipeRead kPipeReads[] = {
    {"csv", {"csv", "in.vmt", "-o", "out.csv"}, "out.csv"},
    {"check", {"check", "in.vmt"}, ""},
    {"summary", {"summary", "in.vmt", "-o", "out.txt"}, "out.txt"},
    {"map", {"map", "in.vmt", "-o", "out.svg"}, "out.svg"},
    {"diff, A on the pipe", {"diff", "in.vmt", "cut.vmt", "-o", "out.txt"}, "out.txt"},
    {"diff, B on the pipe", {"diff", "cut.vmt", "in.vmt", "-o", "out.txt"}, "out.txt"},
    {"map --diff", {"map", "--diff", "cut.vmt", "in.vmt", "-o", "out.svg"}, "out.svg"},
};

// Feeds `bytes` to the pipe; the program's open waits for this writer.
void feed(const Scratch& s, const std::string& bytes) {
  const int fd = ::open(s.path("in.vmt").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;  // the program stopped reading
    at += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Every command reads the whole pipe, once, and gives what it gives for
// the same bytes in a regular file.
TEST(OutputNames, VmtFileOnAPipeReadOnceAndWhole) {
  std::signal(SIGPIPE, SIG_IGN);
  for (const PipeRead& c : kPipeReads) {
    SCOPED_TRACE(c.name);
    Scratch ref;
    vmt_region(ref);
    ref.write("in.vmt", ref.read("region.vmt"));
    const ChildResult plain = run_in(ref, kVmtfile, c.args);
    Scratch s;
    vmt_region(s);
    const std::string bytes = s.read("region.vmt");
    ASSERT_EQ(::mkfifo(s.path("in.vmt").c_str(), 0600), 0);
    StartedChild child(kVmtfile, c.args, s.dir());
    feed(s, bytes);
    const ChildResult r = child.wait();
    EXPECT_EQ(r.status, plain.status) << r.err;
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, plain.err);
    if (*c.output != '\0') {
      EXPECT_TRUE(s.read(c.output) == ref.read(c.output)) << c.output << " differs";
    }
  }
}

// One pipe named as both files of diff or map --diff cannot be read twice:
// refused with the reason, nothing written.
TEST(OutputNames, OnePipeAsBothFilesRefused) {
  std::signal(SIGPIPE, SIG_IGN);
  for (const bool map : {false, true}) {
    SCOPED_TRACE(map ? "map --diff" : "diff");
    Scratch s;
    vmt_region(s);
    ASSERT_EQ(::mkfifo(s.path("in.vmt").c_str(), 0600), 0);
    const Snapshot before = regular_files(s);
    const std::vector<std::string> args =
        map ? std::vector<std::string>{"map", "--diff", "in.vmt", "in.vmt", "-o", "out.svg"}
            : std::vector<std::string>{"diff", "in.vmt", "in.vmt", "-o", "out.txt"};
    StartedChild child(kVmtfile, args, s.dir());
    feed(s, s.read("region.vmt"));  // map reads A whole before it opens B
    const ChildResult r = child.wait();
    EXPECT_EQ(r.status, map ? 1 : 2);
    EXPECT_EQ(r.err,
              "vmtfile: in.vmt: not a regular file but a pipe, already read as the other input; "
              "it can be read only once\n");
    EXPECT_EQ(regular_files(s), before);
  }
}

}  // namespace
