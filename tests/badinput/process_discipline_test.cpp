// The same process discipline in every program, tested on the real
// binaries in scratch directories: closed standard descriptors, SIGINT,
// SIGTERM and SIGHUP in the middle of a run, a file-size limit set by a
// plain shell (SIGXFSZ at its default action: the programs must ignore it
// themselves) and an address-space limit. Every case checks the status, the
// message, that no input changed, that no temporary file is left and that
// no half-made output stands under a final name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "process_case.h"

namespace {

using namespace process_case;
using test_support::ChildResult;
using test_support::Limits;
using test_support::StartedChild;

// ------------------------------------------------- closed standard descriptors

struct Command {
  const char* name;
  const std::string& binary;
  std::vector<std::string> args;
  std::vector<std::string> varying;  // outputs that hold the time of the run
  bool timed_console = false;        // standard output holds times
};

const Command kCommands[] = {
    {"vmtfile csv of a cut file to a file", kVmtfile, {"csv", "cut.vmt", "-o", "out.csv"}},
    {"vmtfile csv to standard output", kVmtfile, {"csv", "region.vmt"}},
    {"vmtfile check of a cut file", kVmtfile, {"check", "cut.vmt"}},
    {"vmtfile summary", kVmtfile, {"summary", "region.vmt"}},
    {"vmtfile summary to a file",
     kVmtfile,
     {"summary", "region.vmt", "-o", "summary.csv", "--format", "csv"}},
    {"vmtfile map", kVmtfile, {"map", "region.vmt", "-o", "map.svg"}},
    {"vmtfile diff", kVmtfile, {"diff", "region.vmt", "cut.vmt"}},
    {"inventory links", kInventory, {"links", "-o", "links.csv", "--map", "links.svg"}},
    {"inventory links to standard output", kInventory, {"links"}},
    {"inventory grid", kInventory, {"grid", "-o", "grid.nc", "--csv", "grid.csv"}, {"grid.nc"}},
    {"inventory run",
     kInventory,
     {"run", "--vmt", "run.vmt", "--report", "RUN.PRT"},
     {"run.json"},
     true},
};

// Descriptor 0, 1 or 2 closed by the shell that starts the program: what
// the program leaves is what it leaves with all three open, and no message
// or output lands in another file.
TEST(ProcessDiscipline, ClosedStandardDescriptors) {
  for (const Command& c : kCommands) {
    Scratch ref;
    vmt_region(ref);
    const ChildResult plain = run_in(ref, c.binary, c.args);
    ASSERT_TRUE(plain.status == 0 || plain.status == 1) << c.name << "\n" << plain.err;
    const Snapshot made = regular_files(ref);
    for (const std::string closing : {"<&-", ">&-", "2>&-", ">&- 2>&-"}) {
      SCOPED_TRACE(std::string(c.name) + " " + closing);
      Scratch s;
      vmt_region(s);
      const Snapshot before = regular_files(s);
      std::vector<std::string> args{"-c", "exec \"$@\" " + closing, "sh", c.binary};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const ChildResult r = run_in(s, "/bin/sh", args);
      EXPECT_EQ(r.status, plain.status) << r.err;
      EXPECT_EQ(r.err.find("is the input"), std::string::npos) << r.err;
      const bool err_closed = closing.find("2>&-") != std::string::npos;
      const bool out_closed = closing.rfind(">&-", 0) == 0;
      if (!err_closed) {
        EXPECT_EQ(r.err, plain.err);
      }
      if (!out_closed && !c.timed_console) {
        EXPECT_EQ(r.out, plain.out);
      }
      const Snapshot after = regular_files(s);
      EXPECT_EQ(names(after), names(made));
      for (const auto& [name, bytes] : made) {
        const bool varies = std::find(c.varying.begin(), c.varying.end(), name) != c.varying.end();
        if (!varies && after.count(name) != 0) {
          EXPECT_TRUE(after.at(name) == bytes) << name << " differs from a plain run's";
        }
      }
      expect_unchanged(before, after);
      EXPECT_EQ(temporaries(s), std::vector<std::string>{});
    }
  }
}

// /dev/null as both input and standard output: a device written to takes
// nothing from the input, so it is no "output that is the input".
TEST(ProcessDiscipline, DevNullOutputIsNotTheInput) {
  for (const char* command : {"csv", "summary"}) {
    SCOPED_TRACE(command);
    Scratch s;
    const ChildResult r = run_in(
        s, "/bin/sh", {"-c", "exec \"$@\" >/dev/null", "sh", kVmtfile, command, "/dev/null"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

// --------------------------------------------------------- signals mid-run

// A run made to wait in the middle, with the temporaries of some outputs
// made: a named pipe as input that holds only the first records, or a named
// pipe as one output that is full, so that writing to it waits.
struct Interrupted {
  const char* name;
  const std::string& binary;
  std::vector<std::string> args;
  std::vector<std::string> pending;  // outputs whose temporaries exist when the signal comes
  void (*hold)(const Scratch&, std::vector<int>& fds);
};

void input_pipe_with_first_records(const Scratch& s, std::vector<int>& fds) {
  ASSERT_EQ(::mkfifo(s.path("in.vmt").c_str(), 0600), 0);
  // Open for reading and writing: the program's open does not wait, and the
  // pipe stays open for writing, so its reads wait after these bytes.
  const int fd = ::open(s.path("in.vmt").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const std::string head = s.read("region.vmt").substr(0, 1 + 14 * 100);
  ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  fds.push_back(fd);
}

// A named pipe whose buffer is full while a reader holds it open: the
// program opens it at once and waits at its first write.
void full_output_pipe(const Scratch& s, const std::string& name, std::vector<int>& fds) {
  ASSERT_EQ(::mkfifo(s.path(name).c_str(), 0600), 0);
  const int reader = ::open(s.path(name).c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int writer = ::open(s.path(name).c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string block(4096, 'f');
  while (::write(writer, block.data(), block.size()) > 0) {
  }
  ::close(writer);
  fds.push_back(reader);
}

const Interrupted kInterrupted[] = {
    {"vmtfile csv",
     kVmtfile,
     {"csv", "in.vmt", "-o", "out.csv"},
     {"out.csv"},
     input_pipe_with_first_records},
    {"inventory links",
     kInventory,
     {"links", "-o", "links.csv", "--map", "links.svg", "--summary", "summary.fifo"},
     {"links.csv", "links.svg"},
     [](const Scratch& s, std::vector<int>& fds) { full_output_pipe(s, "summary.fifo", fds); }},
    {"inventory grid",
     kInventory,
     {"grid", "-o", "grid.nc", "--csv", "grid.csv", "--map", "map.svg"},
     {"grid.nc", "grid.csv"},
     [](const Scratch& s, std::vector<int>& fds) { full_output_pipe(s, "map.svg", fds); }},
};

bool temporaries_of_all(const Scratch& s, const std::vector<std::string>& outputs) {
  const std::vector<std::string> made = temporaries(s);
  for (const std::string& out : outputs) {
    bool found = false;
    for (const std::string& t : made) found = found || t.rfind(out + ".tmp-", 0) == 0;
    if (!found) return false;
  }
  return true;
}

// The signal removes the temporaries and ends the program by that signal;
// every old output stays as it was.
TEST(ProcessDiscipline, SignalsMidRunLeaveNoTemporary) {
  for (const Interrupted& c : kInterrupted) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.name) + " " + ::strsignal(signal));
      Scratch s;
      vmt_region(s);
      for (const std::string& out : c.pending) s.write(out, "old output\n");
      std::vector<int> fds;
      c.hold(s, fds);
      const Snapshot before = regular_files(s);
      StartedChild child(c.binary, c.args, s.dir());
      ASSERT_TRUE(child.started());
      // Waits for the program to reach the point where it waits itself.
      for (int i = 0; i < 6000 && !temporaries_of_all(s, c.pending); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_TRUE(temporaries_of_all(s, c.pending)) << "the run never reached its outputs";
      child.signal(signal);
      const ChildResult r = child.wait();
      for (const int fd : fds) ::close(fd);
      EXPECT_EQ(r.signal, signal) << "status " << r.status << "\n" << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(temporaries(s), std::vector<std::string>{});
      const Snapshot after = regular_files(s);
      EXPECT_EQ(names(after), names(before));
      expect_unchanged(before, after);
    }
  }
}

// SIGHUP ignored by whoever started the program (nohup) stays ignored.
TEST(ProcessDiscipline, IgnoredHangupStaysIgnored) {
  Scratch s;
  vmt_region(s);
  std::vector<int> fds;
  input_pipe_with_first_records(s, fds);
  StartedChild child(
      "/bin/sh",
      {"-c", "trap '' HUP; exec \"$@\"", "sh", kVmtfile, "csv", "in.vmt", "-o", "out.csv"},
      s.dir());
  for (int i = 0; i < 6000 && !temporaries_of_all(s, {"out.csv"}); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(temporaries_of_all(s, {"out.csv"}));
  child.signal(SIGHUP);
  // Still running: the rest of the file arrives and the output is placed.
  const std::string rest = s.read("region.vmt").substr(1 + 14 * 100);
  for (std::size_t at = 0; at < rest.size();) {
    const ssize_t n = ::write(fds[0], rest.data() + at, rest.size() - at);
    ASSERT_GT(n, 0);
    at += static_cast<std::size_t>(n);
  }
  ::close(fds[0]);
  const ChildResult r = child.wait();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(temporaries(s), std::vector<std::string>{});
  EXPECT_EQ(s.read("out.csv").substr(0, 6), "record");
}

// ------------------------------------------------------------------ limits

struct Limited {
  const char* name;
  const std::string& binary;
  std::vector<std::string> args;
  std::string replies;
  long file_size;
  std::string says;                  // the start of standard error
  std::vector<std::string> outputs;  // files the run may make or change
};

const std::string kFileTooLarge = "File too large";

const Limited kFileSizeLimited[] = {
    {"netinv",
     kNetinv,
     {},
     "TRNPLN.IN\nout.vmt\n",
     100000,
     "\r\nrun-time error F6402: WRITE(out.vmt)",
     {"out.vmt", "INVENT.PRT"}},
    {"emisinv",
     kEmisinv,
     {},
     "region.vmt\nREPORT.PRT\n",
     4096,
     "\r\nrun-time error F6402: WRITE(REPORT.PRT)",
     {"REPORT.PRT"}},
    {"vmtfile csv",
     kVmtfile,
     {"csv", "region.vmt", "-o", "out.csv"},
     "",
     100000,
     "vmtfile: out.csv: cannot write: File too large\n",
     {}},
    {"inventory grid (the netCDF file, written by its own process)",
     kInventory,
     {"grid", "-o", "grid.nc", "--csv", "grid.csv"},
     "",
     40000,
     "inventory grid: grid.nc: cannot write: ",
     {}},
    {"inventory links",
     kInventory,
     {"links", "-o", "links.csv"},
     "",
     30000,
     "inventory links: ",
     {}},
};

// A file-size limit from a plain shell: a failed write, reported with the
// documented status and message, not a kill by SIGXFSZ.
TEST(ProcessDiscipline, FileSizeLimitIsAWriteError) {
  for (const Limited& c : kFileSizeLimited) {
    SCOPED_TRACE(c.name);
    Scratch s;
    vmt_region(s);
    for (const char* old : {"out.csv", "grid.nc", "grid.csv", "links.csv"}) s.write(old, "old\n");
    const Snapshot before = regular_files(s);
    const Limits limits{.file_size = c.file_size, .file_size_signal_default = true};
    const ChildResult r = run_in(s, c.binary, c.args, c.replies, limits);
    EXPECT_EQ(r.signal, 0) << "ended by " << ::strsignal(r.signal);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(kFileTooLarge), std::string::npos) << r.err;
    if (c.binary == kVmtfile || c.binary == kInventory) {
      EXPECT_EQ(lines_in(r.err), 1) << r.err;
    }
    EXPECT_EQ(temporaries(s), std::vector<std::string>{});
    expect_unchanged_except(before, regular_files(s), c.outputs);
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define INVENTORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INVENTORY_ASAN 1
#endif
#endif

// An address-space limit anywhere from where the program just starts: the
// run succeeds or ends with status 1 and one report, never an abort.
TEST(ProcessDiscipline, MemoryLimitIsOneLineAndStatusOne) {
#ifdef INVENTORY_ASAN
  GTEST_SKIP() << "AddressSanitizer keeps terabytes of address space: no memory limit can be set "
                  "(the normal build runs this test)";
#else
  struct Scan {
    const char* name;
    std::vector<std::string> args;
    long span_kib;  // how far above the start-up limit the scan goes; 0 to the passing run
  };
  // grid: from 3 MiB above its start the netCDF and SHA-256 libraries can
  // crash when an allocation of theirs fails, out of reach of the program.
  const Scan scans[] = {
      {"links", {"links", "-o", "links.csv", "--map", "links.svg"}, 0},
      {"grid", {"grid", "-o", "grid.nc", "--csv", "grid.csv"}, 3072},
  };
  for (const Scan& scan : scans) {
    SCOPED_TRACE(scan.name);
    Scratch s;
    vmt_region(s);
    const std::vector<std::string> outputs{"links.csv", "links.svg", "grid.nc", "grid.csv"};
    const Snapshot before = regular_files(s);
    auto run_at = [&](long kib, const std::vector<std::string>& args) {
      // Old outputs to leave as they are.
      for (const std::string& out : outputs) s.remove(out);
      for (const char* old : {"links.csv", "grid.nc"}) s.write(old, "old\n");
      return run_in(s, kInventory, args, "", Limits{.address_space = kib * 1024});
    };
    auto starts_at = [&](long kib) { return run_at(kib, {"--version"}).status == 0; };
    long low = 1000, high = 1000000;  // KiB: no start at low, a start at high
    while (high - low > 64) ((starts_at((low + high) / 2)) ? high : low) = (low + high) / 2;
    const long start = high;
    long pass_low = start, pass_high = 1000000;
    ASSERT_EQ(run_at(pass_high, scan.args).status, 0);
    while (pass_high - pass_low > 64) {
      const long mid = (pass_low + pass_high) / 2;
      (run_at(mid, scan.args).status == 0 ? pass_high : pass_low) = mid;
    }
    const long top = scan.span_kib > 0 ? std::min(pass_high, start + scan.span_kib) : pass_high;
    const long step = std::max(64L, (top - start) / 48);
    int reported = 0;
    for (long kib = start; kib <= top; kib += step) {
      const ChildResult r = run_at(kib, scan.args);
      if (r.status != 0 && r.status != 1 && !starts_at(kib)) continue;  // the loader gave up
      ASSERT_TRUE(r.status == 0 || r.status == 1)
          << kib << " KiB: status " << r.status << " signal " << r.signal << "\n"
          << r.err;
      if (r.status == 1) {
        ++reported;
        const bool line = r.err.rfind("inventory " + std::string(scan.name) + ": ", 0) == 0 &&
                          lines_in(r.err) == 1;
        const bool report = r.err.rfind("\r\nrun-time error F6308: OPEN(", 0) == 0;
        EXPECT_TRUE(line || report) << kib << " KiB:\n" << r.err;
        EXPECT_EQ(s.read("links.csv"), "old\n");
        EXPECT_EQ(s.read("grid.nc"), "old\n");
      }
      EXPECT_EQ(temporaries(s), std::vector<std::string>{}) << kib << " KiB";
      expect_unchanged_except(before, regular_files(s), outputs);
    }
    EXPECT_GT(reported, 0);
  }
#endif
}

}  // namespace
