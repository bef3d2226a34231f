// Hostile runs: the programs started the way a careless script or a tight
// machine starts them: standard descriptors closed, inputs on named pipes,
// devices and pipes as the printed output, a write-protected output, the
// run directory reached through a bind mount, a dangling link named as the
// listing, a file-size limit and a memory limit. The real binaries run on
// the example region; every input must be byte for byte what it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using test_support::Limits;
using test_support::RunResult;
using test_support::Scratch;

const std::string kNetinv = NETINV_BINARY;
const std::string kEmisinv = EMISINV_BINARY;
const std::string kVmtfile = VMTFILE_BINARY;
const std::string kNetinvReplies = "TRNPLN.IN\nout.vmt\n";
const std::string kStop = "Stop - Program terminated.";

// Regular files by name with their bytes (named pipes and links are left
// out: reading a pipe would wait for a writer).
std::map<std::string, std::string> regular_files(const Scratch& s) {
  std::map<std::string, std::string> files;
  for (const std::string& name : s.files()) {
    struct stat st {};
    if (::lstat(s.path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files[name] = s.read(name);
  }
  return files;
}

// Every file of `before` is still there with the same bytes, except those
// named as made or replaced by the run.
void expect_unchanged(const Scratch& s, const std::map<std::string, std::string>& before,
                      const std::vector<std::string>& outputs) {
  const auto after = regular_files(s);
  for (const auto& [name, bytes] : before) {
    if (std::find(outputs.begin(), outputs.end(), name) != outputs.end()) continue;
    const auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name << " is gone";
    EXPECT_TRUE(it->second == bytes) << name << " was changed";
  }
}

int reports(const std::string& err) {
  int n = 0;
  for (std::size_t at = 0; (at = err.find("run-time error ", at)) != std::string::npos; ++at) ++n;
  return n;
}

// Runs `binary` through the shell: `script` is a command line in which "$1"
// is the binary, so that it can close descriptors or feed pipes first.
RunResult shell(const Scratch& s, const std::string& script, const std::string& binary,
                const std::string& input, const Limits& limits = {}) {
  return s.run("/bin/sh", {"-c", script, "sh", binary}, input, limits);
}

// A fresh copy of the example region.
void region(const Scratch& s) { s.copy_from(EXAMPLE_REGION); }

// The example region with the VMT file netinv makes of it, for emisinv.
void emisinv_region(const Scratch& s) {
  region(s);
  const RunResult r = s.run(kNetinv, {}, "TRNPLN.IN\nregion.vmt\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  s.remove("INVENT.PRT");
}

// What the programs make of the example region on a run nothing disturbs.
struct Reference {
  std::string listing, vmt, report;
};
const Reference& reference() {
  static const Reference ref = [] {
    Scratch s;
    emisinv_region(s);
    Reference r;
    r.vmt = s.read("region.vmt");
    EXPECT_EQ(s.run(kNetinv, {}, kNetinvReplies).status, 0);
    r.listing = s.read("INVENT.PRT");
    EXPECT_EQ(s.run(kEmisinv, {}, "region.vmt\nREPORT.PRT\n").status, 0);
    r.report = s.read("REPORT.PRT");
    return r;
  }();
  return ref;
}

std::string with_bad_field(std::string text, std::size_t at) {
  text[at] = 'x';
  return text;
}

// ------------------------------------------------- closed standard descriptors

// A closed standard error: the report has nowhere to go, and must not go
// into the first file opened (it would take descriptor 2).
TEST(HostileRun, ClosedStandardErrorWritesIntoNoInput) {
  Scratch s;
  region(s);
  s.write("ZFACT", with_bad_field(s.read("ZFACT"), 10));
  const auto before = regular_files(s);
  const RunResult r = shell(s, "exec \"$1\" 2>&-", kNetinv, kNetinvReplies);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  expect_unchanged(s, before, {"INVENT.PRT", "out.vmt"});
  EXPECT_EQ(s.read("out.vmt"), "");

  Scratch e;
  emisinv_region(e);
  e.write("seasonal", with_bad_field(e.read("seasonal"), 12));
  const auto before_e = regular_files(e);
  const RunResult re = shell(e, "exec \"$1\" 2>&-", kEmisinv, "region.vmt\nREPORT.PRT\n");
  EXPECT_EQ(re.status, 1);
  expect_unchanged(e, before_e, {"REPORT.PRT"});
}

// A closed standard output: the console text is lost, not appended to the
// VMT file; a report write that then fails is still reported by status.
TEST(HostileRun, ClosedStandardOutputWritesIntoNoInput) {
  Scratch s;
  emisinv_region(s);
  const auto before = regular_files(s);
  RunResult r = shell(s, "exec \"$1\" >&-", kEmisinv, "region.vmt\nREPORT.PRT\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(s.read("REPORT.PRT"), reference().report);
  r = shell(s, "exec \"$1\" >&-", kEmisinv, "region.vmt\n/dev/full\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("\r\nrun-time error F6402: WRITE(/dev/full)")) << r.err;
  expect_unchanged(s, before, {"REPORT.PRT"});

  Scratch n;
  region(n);
  const auto before_n = regular_files(n);
  r = shell(n, "exec \"$1\" >&-", kNetinv, kNetinvReplies);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(n.read("out.vmt"), reference().vmt);
  expect_unchanged(n, before_n, {"INVENT.PRT", "out.vmt"});
}

// A closed standard input is the end of the console input: the plain stop.
TEST(HostileRun, ClosedStandardInputIsTheEndOfTheDialogue) {
  Scratch s;
  region(s);
  const auto before = regular_files(s);
  const RunResult r = shell(s, "exec \"$1\" <&-", kNetinv, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(kStop), std::string::npos);
  EXPECT_EQ(regular_files(s), before);
}

// ------------------------------------------------------------ named pipes

struct PipeCase {
  std::string program;  // "netinv" or "emisinv"
  std::string input;    // the input that is a named pipe
  bool cut = false;     // the VMT file fed without its end mark
};

class PipeInput : public ::testing::TestWithParam<PipeCase> {};

// An input on a named pipe ends when its writer closes it; the run gives
// what it gives on the file itself.
TEST_P(PipeInput, EndsWhenTheWriterCloses) {
  const PipeCase& c = GetParam();
  Scratch s;
  const bool net = c.program == "netinv";
  if (net)
    region(s);
  else
    emisinv_region(s);
  std::string bytes = s.read(c.input);
  if (c.cut) bytes.pop_back();  // the end mark
  s.remove(c.input);
  s.write("feed", bytes);
  ASSERT_EQ(::mkfifo(s.path(c.input).c_str(), 0666), 0);
  const auto before = regular_files(s);
  // The writer starts late, so the program waits at the open or the read.
  const std::string script = "(sleep 0.2; cat feed > '" + c.input + "') & exec timeout 30 \"$1\"";
  const RunResult r =
      shell(s, script, net ? kNetinv : kEmisinv, net ? kNetinvReplies : "region.vmt\nREPORT.PRT\n");
  ASSERT_EQ(r.status, 0) << "124 is a run that never ended\n" << r.out << r.err;
  if (net) {
    EXPECT_EQ(s.read("INVENT.PRT"), reference().listing);
    EXPECT_EQ(s.read("out.vmt"), reference().vmt);
  } else {
    // Without the end mark the file reads as ended at its last record.
    EXPECT_EQ(s.read("REPORT.PRT"), reference().report);
  }
  expect_unchanged(s, before, {"INVENT.PRT", "out.vmt", "REPORT.PRT"});
}

INSTANTIATE_TEST_SUITE_P(HostileRun, PipeInput,
                         ::testing::Values(PipeCase{"netinv", "ZFACT"},
                                           PipeCase{"netinv", "TRNPLN.IN"},
                                           PipeCase{"emisinv", "seasonal"},
                                           PipeCase{"emisinv", "region.vmt"},
                                           PipeCase{"emisinv", "region.vmt", true}),
                         [](const auto& info) {
                           std::string name = info.param.program + "_" + info.param.input +
                                              (info.param.cut ? "_cut" : "");
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// A listing named by a pipe from an earlier run is deleted without waiting
// for a writer.
TEST(HostileRun, OldListingOnAPipeIsReplaced) {
  Scratch s;
  region(s);
  ASSERT_EQ(::mkfifo(s.path("INVENT.PRT").c_str(), 0666), 0);
  const RunResult r = shell(s, "exec timeout 30 \"$1\"", kNetinv, kNetinvReplies);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(s.read("INVENT.PRT"), reference().listing);
}

// --------------------------------------------- printed output not a file

TEST(HostileRun, PrintedOutputOnDevicesAndPipes) {
  Scratch s;
  emisinv_region(s);
  const auto before = regular_files(s);

  RunResult r = s.run(kEmisinv, {}, "region.vmt\n/dev/null\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");

  r = s.run(kEmisinv, {}, "region.vmt\n/dev/full\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "\r\nrun-time error F6402: WRITE(/dev/full)\r\n- the disk did not accept the write (No "
            "space left on device)\r\n");

  // Standard output is a pipe here: the report follows the console text.
  r = s.run(kEmisinv, {}, "region.vmt\n/dev/stdout\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(reference().report), std::string::npos);

  // A FIFO whose reader comes late: the program waits for it, and nothing
  // it writes is lost (opened for reading and writing it would not wait,
  // and the report would vanish with the program's close).
  ASSERT_EQ(::mkfifo(s.path("report.pipe").c_str(), 0666), 0);
  r = shell(s, "(sleep 1; exec timeout 20 cat report.pipe > copy) & exec timeout 30 \"$1\"",
            kEmisinv, "region.vmt\nreport.pipe\n");
  EXPECT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 500 && s.read("copy").size() < reference().report.size(); ++i)
    ::usleep(20000);
  EXPECT_EQ(s.read("copy"), reference().report);
  expect_unchanged(s, before, {});
}

// An existing printed output that cannot be written is refused at the open,
// with the system's reason, and left as it was.
TEST(HostileRun, WriteProtectedPrintedOutputIsRefusedAtTheOpen) {
  ASSERT_TRUE(test_support::can_run_unprivileged()) << "no unprivileged user to run as";
  Scratch s;
  emisinv_region(s);
  s.write("old.prt", "an old report\r\n");
  s.set_mode("old.prt", 0444);
  s.set_mode("region.vmt", 0644);
  const auto before = regular_files(s);
  const RunResult r = s.run(kEmisinv, {}, "region.vmt\nold.prt\n", {.unprivileged = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "\r\nrun-time error F6303: OPEN(old.prt)\r\n- file cannot be opened (Permission "
            "denied)\r\n");
  expect_unchanged(s, before, {});
}

// ------------------------------------------------- the listing by identity

// The run directory reached by another path that no path comparison sees
// through: a bind mount, in a mount namespace of the run's own.
TEST(HostileRun, ListingReachedThroughABindMountIsRefused) {
  Scratch probe;
  if (probe.run("/usr/bin/unshare", {"-m", "/bin/sh", "-c", "mkdir m && mount --bind . m"}, "")
          .status != 0)
    GTEST_SKIP() << "mounting is not allowed here (unshare -m, mount --bind refused)";
  const std::string mounted =
      "mkdir -p alias && exec /usr/bin/unshare -m /bin/sh -c "
      "'mount --bind . alias && exec \"$0\"' \"$1\"";
  {
    // The control cards are INVENT.PRT, named through the mount.
    Scratch s;
    region(s);
    s.write("INVENT.PRT", s.read("TRNPLN.IN"));
    const auto before = regular_files(s);
    const RunResult r = shell(s, mounted, kNetinv, "alias/INVENT.PRT\nout.vmt\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Control Card File Cannot Be INVENT.PRT -- Must Abort"), std::string::npos)
        << r.out;
    expect_unchanged(s, before, {});
    EXPECT_FALSE(s.exists("out.vmt"));
  }
  {
    // The VMT file is INVENT.PRT, named through the mount: the listing's
    // re-creation would delete it.
    Scratch s;
    region(s);
    const auto before = regular_files(s);
    const RunResult r = shell(s, mounted, kNetinv, "TRNPLN.IN\nalias/INVENT.PRT\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Output File Cannot Be INVENT.PRT -- Must Abort"), std::string::npos)
        << r.out;
    expect_unchanged(s, before, {});
    EXPECT_EQ(s.read("INVENT.PRT"), "");  // the VMT file, created empty, is left
  }
}

// A dangling link named INVENT.PRT: the creation refuses it and says what
// it is; the link is left alone.
TEST(HostileRun, DanglingLinkAsTheListingIsNamed) {
  Scratch s;
  region(s);
  ASSERT_EQ(::symlink("nowhere/INVENT.PRT", s.path("INVENT.PRT").c_str()), 0);
  const auto before = regular_files(s);
  const RunResult r = s.run(kNetinv, {}, kNetinvReplies);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "\r\nrun-time error F6302: OPEN(INVENT.PRT)\r\n- file already exists (a symbolic "
            "link to a file that does not exist)\r\n");
  char target[64] = {};
  EXPECT_GT(::readlink(s.path("INVENT.PRT").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "nowhere/INVENT.PRT");
  expect_unchanged(s, before, {"out.vmt"});
  EXPECT_EQ(s.read("out.vmt"), "");
}

// ------------------------------------------------- file size and memory

// A file-size limit met during the link pass: one report, and a VMT file
// that reads as cut, not as complete.
TEST(HostileRun, FileSizeLimitGivesOneReportAndACutVmtFile) {
  Scratch s;
  region(s);
  const auto before = regular_files(s);
  const RunResult r = s.run(kNetinv, {}, kNetinvReplies, {.file_size = 100000});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(reports(r.err), 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("\r\nrun-time error F6402: WRITE(out.vmt)")) << r.err;
  EXPECT_EQ(s.read("out.vmt").size(), 100000u);
  const RunResult check = s.run(kVmtfile, {"check", "out.vmt"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("end mark: missing"), std::string::npos) << check.out;
  expect_unchanged(s, before, {"INVENT.PRT", "out.vmt"});
}

#if defined(__SANITIZE_ADDRESS__)
#define INVENTORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INVENTORY_ASAN 1
#endif
#endif

// Address-space limits from the smallest that lets the run through down to
// where the program cannot start: every run in between ends in the report
// with status 1 (or succeeds), never in an abort.
TEST(HostileRun, MemoryLimitEndsInTheReport) {
#ifdef INVENTORY_ASAN
  GTEST_SKIP() << "AddressSanitizer keeps terabytes of address space: no memory limit can be set "
                  "(the normal build runs this test)";
#else
  for (const std::string& binary : {kNetinv, kEmisinv}) {
    Scratch s;
    emisinv_region(s);
    const bool net = binary == kNetinv;
    const std::string replies = net ? kNetinvReplies : "region.vmt\nREPORT.PRT\n";
    auto run_at = [&](long kib) {
      s.remove("out.vmt");
      s.remove("INVENT.PRT");
      s.remove("REPORT.PRT");
      return shell(s, "ulimit -v " + std::to_string(kib) + " && exec \"$1\"", binary, replies);
    };
    // Whether the program starts at all: --version reaches main and needs
    // nothing of the run. Below that the loader (or, in a static build, the
    // C library's own start) gives up before any of the program runs.
    auto starts_at = [&](long kib) {
      return shell(s, "ulimit -v " + std::to_string(kib) + " && exec \"$1\" --version", binary, "")
                 .status == 0;
    };
    long low = 1000, high = 400000;  // KiB: the run fails at low, passes at high
    ASSERT_EQ(run_at(high).status, 0);
    while (high - low > 16) {
      const long mid = (low + high) / 2;
      (run_at(mid).status == 0 ? high : low) = mid;
    }
    const auto before = regular_files(s);
    int reported = 0;
    for (long kib = high - 16; kib > high - 2048; kib -= 16) {
      const RunResult r = run_at(kib);
      if (r.status != 0 && r.status != 1 && !starts_at(kib)) break;
      ASSERT_TRUE(r.status == 0 || r.status == 1)
          << binary << " at " << kib << " KiB: status " << r.status << "\n"
          << r.err;
      if (r.status == 1) {
        EXPECT_EQ(reports(r.err), 1) << r.err;
        EXPECT_TRUE(r.err.starts_with("\r\nrun-time error F6308: OPEN(")) << r.err;
        ++reported;
      }
      expect_unchanged(s, before, {"out.vmt", "INVENT.PRT", "REPORT.PRT"});
    }
    EXPECT_GT(reported, 0) << binary;
  }
#endif
}

// ------------------------------------------------------ the console itself

// A standard output that refuses the console text is reported.
TEST(HostileRun, ConsoleThatRefusesIsReported) {
  for (const std::string& binary : {kNetinv, kEmisinv}) {
    Scratch s;
    region(s);
    const auto before = regular_files(s);
    const RunResult r = shell(s, "exec \"$1\" >/dev/full", binary, "x\ny\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "\r\nrun-time error F6402: WRITE(CON)\r\n- the disk did not accept the write (No "
              "space left on device)\r\n");
    expect_unchanged(s, before, {});
    EXPECT_EQ(regular_files(s).size(), before.size());  // nothing created
  }
}

// A non-blocking standard output that is full for a while: the console text
// waits for room and arrives whole.
TEST(HostileRun, NonBlockingConsoleLosesNothing) {
  Scratch s;
  region(s);
  s.write("run.py", R"(
import fcntl, os, sys, time
r, w = os.pipe()
fcntl.fcntl(w, 1031, 4096)  # F_SETPIPE_SZ: a small pipe
os.set_blocking(w, False)
filler = 0
try:
    while True:
        filler += os.write(w, b"f" * 512)
except BlockingIOError:
    pass
pid = os.fork()
if pid == 0:
    os.dup2(w, 1)
    os.execv(sys.argv[1], [sys.argv[1]])
os.close(w)
time.sleep(0.3)
out = b""
while True:
    chunk = os.read(r, 65536)
    if not chunk:
        break
    out += chunk
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(out[filler:])
sys.exit(os.waitstatus_to_exitcode(status))
)");
  const RunResult r = s.run("/usr/bin/python3", {"run.py", kNetinv}, kNetinvReplies);
  EXPECT_EQ(r.status, 0) << r.err;
  const RunResult plain = s.run(kNetinv, {}, "TRNPLN.IN\nsecond.vmt\n");
  EXPECT_EQ(r.out, plain.out);
  EXPECT_EQ(s.read("out.vmt"), reference().vmt);
}

}  // namespace
