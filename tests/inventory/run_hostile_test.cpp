// inventory run when the world does not hold still: a second run in the same
// directory, a signal during each step, a SIGKILL, an input changed while
// the run reads it, a full disk under emisinv and inputs that are no regular
// files. A step is held at a known point by a wrapper beside a copy of
// inventory: the real netinv blocked at a named pipe it reads its control
// cards from, or a real program that has finished and waits on a named pipe
// before it exits. Every case checks the status, the message, the record and
// that the inputs are byte for byte what they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::Scratch;

const std::vector<std::string> kInputs = {
    "TRNPLN.IN",    "VEHFACT",      "OFFNET",     "MHOURPCT.FAC", "ZFACT",      "seasonal",
    "fapa96st.PHL", "fapa96st.FAC", "jersey.fac", "FAPA05ST.DEL", "FAPA05ST.MD"};
const std::vector<std::string> kOutputs = {"region.vmt", "INVENT.PRT", "REPORT.PRT"};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The inputs that are regular files, with their bytes (a pipe is not read).
std::map<std::string, std::string> inputs_of(const Scratch& s) {
  std::map<std::string, std::string> files;
  for (const std::string& name : kInputs) {
    struct stat st {};
    if (::lstat(s.path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files[name] = s.read(name);
  }
  return files;
}

void expect_no_temporary(const Scratch& s) {
  for (const std::string& name : s.files())
    EXPECT_FALSE(has(name, ".tmp-")) << "a temporary file is left: " << name;
}

// Waits for a condition the run reaches by itself (a file appears, a process
// ends); gives up after a minute, which only a broken run takes.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 6000; ++i) {
    if (condition()) return true;
    ::usleep(10000);
  }
  return false;
}

// No process has the id, or only the remains of one that ended (an orphan
// waits for its reaper as a zombie).
bool gone(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  const std::string stat = test_support::slurp("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end != std::string::npos && stat.compare(end, 3, ") Z") == 0;
}

// How a wrapper holds its step.
enum class Hold {
  none,     // the real program
  blocked,  // netinv only: the real netinv, reading its cards from the gate
  after,    // the real program runs to its end, then waits on the gate
};

// A copy of inventory with netinv, vmtfile and emisinv beside it: the real
// programs, or wrappers that hold one step or do something after it.
class Bin {
 public:
  Bin() {
    fs::copy_file(INVENTORY_BIN, dir.path("inventory"));
    for (const char* name : {"netinv", "vmtfile", "emisinv"}) wrap(name, "exec \"$REAL\" \"$@\"\n");
    ::mkfifo(gate().c_str(), 0666);
  }
  ~Bin() { release(); }
  std::string inventory() const { return dir.path("inventory"); }
  std::string gate() const { return dir.path("gate"); }
  std::string pid_file() const { return dir.path("pid"); }

  // `body` runs after a --version (passed on as it is) is ruled out; $REAL
  // is the real program, $BIN this directory.
  void wrap(const std::string& name, const std::string& body) const {
    const std::string real = name == "netinv"    ? NETINV_BIN
                             : name == "vmtfile" ? VMTFILE_BIN
                                                 : EMISINV_BIN;
    dir.write(name,
              "#!/bin/sh\nREAL='" + real + "'\nBIN='" + dir.dir() +
                  "'\n[ \"$1\" = --version ] && exec \"$REAL\" \"$@\"\necho $$ > \"$BIN/pid\"\n" +
                  body);
    fs::permissions(dir.path(name), fs::perms::owner_all);
  }

  void hold(const std::string& step, Hold how, const Scratch& run_dir) const {
    const std::string program = step == "check" ? "vmtfile" : step;
    if (how == Hold::blocked) {
      // netinv creates its listing and the VMT file, then waits at the open.
      ::symlink(gate().c_str(), run_dir.path("held.cards").c_str());
      wrap(program, "read cards; read vmt\nexec \"$REAL\" <<EOF\nheld.cards\n$vmt\nEOF\n");
    } else if (how == Hold::after) {
      wrap(program, "\"$REAL\" \"$@\"; s=$?\n: > \"$BIN/held\"\nread x < \"$BIN/gate\"\nexit $s\n");
    }
  }

  // Whether the held step has reached its point.
  bool holding(Hold how, const Scratch& run_dir) const {
    if (how == Hold::blocked) return run_dir.exists("region.vmt") && run_dir.exists("INVENT.PRT");
    return dir.exists("held");
  }

  // Lets a held step go on: the bytes of `feed` reach the gate and it ends.
  void release(const std::string& feed = "") const {
    const int fd = ::open(gate().c_str(), O_WRONLY | O_NONBLOCK);
    if (fd < 0) return;  // nothing waits on it
    ::fcntl(fd, F_SETFL, 0);
    if (!feed.empty() && ::write(fd, feed.data(), feed.size()) < 0) {
    }
    ::close(fd);
  }

  pid_t step_pid() const { return std::stoi("0" + dir.read("pid")); }

  Scratch dir;
};

// inventory run started in its own process group, as a shell starts a job,
// with the signals at their default; its console goes to files.
class Started {
 public:
  Started(const std::string& inventory, const Scratch& run_dir,
          std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"inventory", "run"});
    const std::string out = console.path("out"), err = console.path("err");
    pid = ::fork();
    if (pid == 0) {
      ::setpgid(0, 0);
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      const int in = ::open("/dev/null", O_RDONLY);
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
          ::chdir(run_dir.dir().c_str()) != 0)
        ::_exit(126);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(inventory.c_str(), argv.data());
      ::_exit(127);
    }
    ::setpgid(pid, pid);
  }
  ~Started() {
    if (pid > 0 && running()) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
  // The status once the run has ended; a run that does not end (a step it
  // never stops) is killed with its job, and the status says so.
  int wait() {
    if (!eventually([&] { return !running(); })) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ended = true;
      ADD_FAILURE() << "the run did not end; killed";
    }
    return status;
  }
  bool running() {
    if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return !ended;
  }
  // Until the held step reaches its point; false, with the console, when the
  // run ended first.
  testing::AssertionResult reaches(const std::function<bool()>& point) {
    if (eventually([&] { return point() || !running(); }) && running())
      return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "the run did not reach the held step (status " << status << ")\n"
           << console.read("out") << err();
  }
  std::string err() const { return console.read("err"); }

  Scratch console;
  pid_t pid = -1;
  int status = 0;
  bool ended = false;
};

json record_of(const Scratch& s) { return json::parse(s.read("run.json")); }

// ------------------------------------------------------------------ the lock

// The test holds the lock as a run would: a second run, even with
// --replace, refuses and touches nothing.
TEST(RunHostile, LockedDirectoryIsRefusedAndItsOutputsStay) {
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  ASSERT_EQ(s.run(INVENTORY_BIN, {"run"}).status, 0);
  const auto before = s.snapshot();
  const int fd = ::open(s.dir().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const auto r = s.run(INVENTORY_BIN, {"run", "--replace"});
  ::close(fd);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(has(r.err, "  another inventory run holds DIR . (a run locks its directory"))
      << r.err;
  EXPECT_EQ(s.snapshot(), before);
  EXPECT_EQ(s.run(INVENTORY_BIN, {"run", "--replace"}).status, 0);
}

// Two real runs: the second comes while the first is inside netinv, is
// refused, and the first then ends as it would have alone.
TEST(RunHostile, SecondRunWhileTheFirstRunsIsRefused) {
  Scratch s, alone;
  s.copy_from(EXAMPLE_REGION);
  alone.copy_from(EXAMPLE_REGION);
  ASSERT_EQ(alone.run(INVENTORY_BIN, {"run"}).status, 0);
  Bin bin;
  bin.hold("netinv", Hold::blocked, s);
  Started first(bin.inventory(), s);
  ASSERT_TRUE(first.reaches([&] { return bin.holding(Hold::blocked, s); }));

  const auto second = s.run(INVENTORY_BIN, {"run", "--replace"});
  EXPECT_EQ(second.status, 2);
  EXPECT_TRUE(has(second.err, "another inventory run holds DIR")) << second.err;
  EXPECT_TRUE(s.exists("region.vmt")) << "the first run's VMT file was removed";

  bin.release(s.read("TRNPLN.IN"));
  const int status = first.wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << first.err();
  for (const std::string& name : kOutputs) EXPECT_EQ(s.read(name), alone.read(name)) << name;
  EXPECT_EQ(record_of(s)["result"], "done");
  EXPECT_EQ(inputs_of(s), inputs_of(alone));
}

// A VMT file that another process makes after the run has looked (here
// while the run asks netinv for its version) makes netinv refuse; the run
// leaves that file alone.
TEST(RunHostile, VmtFileMadeByAnotherIsLeftWhenNetinvRefusesIt) {
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  const auto inputs = inputs_of(s);
  Bin bin;
  bin.dir.write("netinv",
                std::string("#!/bin/sh\n[ \"$1\" = --version ] && echo theirs > region.vmt\n"
                            "exec '") +
                    NETINV_BIN + "' \"$@\"\n");
  fs::permissions(bin.dir.path("netinv"), fs::perms::owner_all);
  const auto r = s.run(bin.inventory(), {"run"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "failed at netinv")) << r.err;
  EXPECT_FALSE(has(r.err, "removed")) << r.err;
  EXPECT_EQ(s.read("region.vmt"), "theirs\n");
  const json record = record_of(s);
  EXPECT_EQ(record["failed_step"], "netinv");
  ASSERT_FALSE(record["outputs"].empty());
  EXPECT_EQ(record["outputs"][0]["name"], "region.vmt");
  EXPECT_EQ(record["outputs"][0]["complete"], false);
  EXPECT_TRUE(has(record["outputs"][0]["note"], "not made by this run")) << record["outputs"][0];
  EXPECT_EQ(inputs_of(s), inputs);
}

// ------------------------------------------------------------- the signals

struct SignalCase {
  int signal;
  std::string step;
  Hold hold;
  bool group;  // to the whole job, as a terminal sends Ctrl-C; else to inventory alone
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << sigabbrev_np(c.signal) << " at " << c.step;
}

class Interrupted : public testing::TestWithParam<SignalCase> {};

// The signal reaches the step, inventory waits for it, removes what the run
// made, records the interruption and ends by the same signal; the next run
// starts without --replace.
TEST_P(Interrupted, RemovesTheOutputsRecordsItAndEndsByTheSignal) {
  const SignalCase& c = GetParam();
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  const auto inputs = inputs_of(s);
  Bin bin;
  bin.hold(c.step, c.hold, s);
  Started run(bin.inventory(), s);
  ASSERT_TRUE(run.reaches([&] { return bin.holding(c.hold, s); }));
  const pid_t step = bin.step_pid();
  ASSERT_GT(step, 0);
  ASSERT_EQ(::kill(c.group ? -run.pid : run.pid, c.signal), 0);
  const int status = run.wait();

  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << "\n" << run.err();
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_TRUE(gone(step)) << "the step's process is still running";
  EXPECT_TRUE(has(run.err(), "inventory run: interrupted by signal " + std::to_string(c.signal) +
                                 " (" + strsignal(c.signal) + ") at " + c.step))
      << run.err();
  for (const std::string& name : kOutputs) EXPECT_FALSE(s.exists(name)) << name << " is left";

  const json record = record_of(s);
  EXPECT_EQ(record["result"], "interrupted");
  EXPECT_EQ(record["signal"], c.signal);
  EXPECT_EQ(record["exit_status"], 128 + c.signal);
  EXPECT_EQ(record["failed_step"], c.step);
  ASSERT_FALSE(record["steps"].empty());
  EXPECT_EQ(record["steps"].back()["step"], c.step);
  EXPECT_EQ(record["steps"].back()["succeeded"], false);
  const std::size_t made = c.step == "emisinv" ? 3 : 2;
  ASSERT_EQ(record["outputs"].size(), made) << record["outputs"];
  for (const json& f : record["outputs"]) {
    EXPECT_EQ(f["complete"], false) << f;
    EXPECT_EQ(f["note"], "made by the interrupted run; removed") << f;
  }
  EXPECT_EQ(inputs_of(s), inputs);
  expect_no_temporary(s);

  const auto next = s.run(INVENTORY_BIN, {"run"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(record_of(s)["result"], "done");
}

INSTANTIATE_TEST_SUITE_P(RunHostile, Interrupted,
                         testing::Values(SignalCase{SIGINT, "netinv", Hold::blocked, true},
                                         SignalCase{SIGTERM, "netinv", Hold::blocked, false},
                                         SignalCase{SIGHUP, "netinv", Hold::after, true},
                                         SignalCase{SIGTERM, "check", Hold::after, true},
                                         SignalCase{SIGHUP, "check", Hold::after, false},
                                         SignalCase{SIGINT, "check", Hold::after, true},
                                         SignalCase{SIGINT, "emisinv", Hold::after, false},
                                         SignalCase{SIGTERM, "emisinv", Hold::after, true},
                                         SignalCase{SIGHUP, "emisinv", Hold::after, true}),
                         [](const auto& info) {
                           const SignalCase& c = info.param;
                           return std::string(sigabbrev_np(c.signal)) + "_" + c.step + "_" +
                                  (c.hold == Hold::blocked ? "blocked" : "finished") +
                                  (c.group ? "_job" : "_alone");
                         });

// A signal before the first step (here while netinv is asked for its
// version) stops the run there: nothing was made, nothing runs after it.
TEST(RunHostile, SignalBeforeTheFirstStepStopsTheRunThere) {
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  const auto inputs = inputs_of(s);
  Bin bin;
  bin.dir.write("netinv", std::string("#!/bin/sh\necho $$ > '") + bin.pid_file() + "'\n: > '" +
                              bin.dir.path("held") + "'\nread x < '" + bin.gate() + "'\nexec '" +
                              NETINV_BIN + "' \"$@\"\n");
  fs::permissions(bin.dir.path("netinv"), fs::perms::owner_all);
  Started run(bin.inventory(), s);
  ASSERT_TRUE(run.reaches([&] { return bin.holding(Hold::after, s); }));
  const pid_t asked = bin.step_pid();
  ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
  const int status = run.wait();
  ASSERT_TRUE(WIFSIGNALED(status)) << status << run.err();
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(gone(asked));
  const json record = record_of(s);
  EXPECT_EQ(record["result"], "interrupted");
  EXPECT_EQ(record["failed_step"], "netinv");
  EXPECT_EQ(record["exit_status"], 128 + SIGTERM);
  EXPECT_TRUE(record["steps"].empty());
  EXPECT_TRUE(record["outputs"].empty());
  for (const std::string& name : kOutputs) EXPECT_FALSE(s.exists(name)) << name;
  EXPECT_EQ(inputs_of(s), inputs);
}

// No cleanup is possible after a SIGKILL: the next run finds the outputs,
// refuses and names --replace, which then works; the lock died with it.
TEST(RunHostile, AfterSigkillTheNextRunRefusesAndNamesReplace) {
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  const auto inputs = inputs_of(s);
  Bin bin;
  bin.hold("netinv", Hold::blocked, s);
  Started run(bin.inventory(), s);
  ASSERT_TRUE(run.reaches([&] { return bin.holding(Hold::blocked, s); }));
  ASSERT_EQ(::kill(-run.pid, SIGKILL), 0);
  run.wait();
  ASSERT_TRUE(eventually([&] { return gone(bin.step_pid()); }));

  const auto refused = s.run(INVENTORY_BIN, {"run"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(has(refused.err, "output exists: region.vmt (--replace removes it)")) << refused.err;
  EXPECT_FALSE(has(refused.err, "another inventory run")) << refused.err;
  EXPECT_FALSE(s.exists("run.json"));
  const auto replaced = s.run(INVENTORY_BIN, {"run", "--replace"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(inputs_of(s), inputs);
}

// ------------------------------------------------------ inputs that change

struct ChangeCase {
  std::string name;     // of the case
  std::string program;  // the wrapper that changes a file after the real program
  std::string change;   // shell commands run in the run's directory
  std::string changed;  // the file that changed
  std::string how;      // as the message gives it
  std::size_t steps;    // steps that ran
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class InputChanged : public testing::TestWithParam<ChangeCase> {};

TEST_P(InputChanged, FailsTheRunAtInputs) {
  const ChangeCase& c = GetParam();
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  auto inputs = inputs_of(s);
  Bin bin;
  bin.wrap(c.program, "\"$REAL\" \"$@\" || exit $?\n" + c.change + "\n");
  const auto r = s.run(bin.inventory(), {"run"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "inventory run: " + c.changed + " changed during the run (" + c.how))
      << r.err;
  EXPECT_TRUE(has(r.out, "failed; in ")) << r.out;

  const json record = record_of(s);
  EXPECT_EQ(record["result"], "failed");
  EXPECT_EQ(record["failed_step"], "inputs");
  EXPECT_EQ(record["exit_status"], 1);
  EXPECT_EQ(record["steps"].size(), c.steps);
  for (const json& in : record["inputs"]) {
    if (in["name"] != c.changed) {
      EXPECT_FALSE(in.contains("changed")) << in;
      continue;
    }
    EXPECT_EQ(in["changed"], c.how);
    EXPECT_EQ(in["at_end"]["size"], fs::file_size(s.path(c.changed)));
    EXPECT_NE(in["at_end"]["sha256"], nullptr);
  }
  if (c.changed == "region.vmt") {
    EXPECT_FALSE(s.exists("REPORT.PRT")) << "emisinv read a file the check did not pass";
    EXPECT_EQ(record["outputs"][0]["complete"], false);
    EXPECT_TRUE(has(record["outputs"][0]["note"], "changed after netinv made it"));
  } else {
    inputs.erase(c.changed);
  }
  auto after = inputs_of(s);
  after.erase(c.changed);
  EXPECT_EQ(after, inputs);
  expect_no_temporary(s);
}

INSTANTIATE_TEST_SUITE_P(
    RunHostile, InputChanged,
    testing::Values(ChangeCase{"SeasonalWrittenAfterNetinv", "netinv", "printf ' ' >> seasonal",
                               "seasonal", "written to", 3},
                    ChangeCase{"ZfactReplacedBySameBytes", "netinv",
                               "cp ZFACT z.new && mv z.new ZFACT", "ZFACT", "replaced", 3},
                    ChangeCase{"JerseyTouchedDuringEmisinv", "emisinv",
                               "touch -d '2001-01-01 00:00' jersey.fac", "jersey.fac", "written to",
                               3},
                    ChangeCase{"VmtFileSwappedAfterTheCheck", "vmtfile",
                               "[ \"$1\" = check ] && cp region.vmt v.new && mv v.new region.vmt",
                               "region.vmt", "replaced after netinv made it", 2}),
    [](const auto& info) { return info.param.name; });

// --------------------------------------------------------------- full disk

// A file-size limit met by emisinv's report: emisinv fails, and the report
// is recorded as cut while netinv's whole files are recorded as whole.
TEST(RunHostile, ReportCutByAFullDiskIsRecordedAsIncomplete) {
  Scratch s, alone;
  s.copy_from(EXAMPLE_REGION);
  alone.copy_from(EXAMPLE_REGION);
  ASSERT_EQ(alone.run(INVENTORY_BIN, {"run"}).status, 0);
  const auto inputs = inputs_of(s);
  Bin bin;
  // Ignored, the signal turns a write past the limit into a failed write.
  bin.wrap("emisinv", "trap '' XFSZ\nulimit -f 40\nexec \"$REAL\" \"$@\"\n");
  const auto r = s.run(bin.inventory(), {"run"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "failed at emisinv")) << r.err;
  EXPECT_TRUE(has(r.err, "WRITE(REPORT.PRT)")) << r.err;
  ASSERT_TRUE(s.exists("REPORT.PRT"));
  EXPECT_LT(s.read("REPORT.PRT").size(), alone.read("REPORT.PRT").size());

  const json record = record_of(s);
  EXPECT_EQ(record["failed_step"], "emisinv");
  ASSERT_EQ(record["outputs"].size(), 3u);
  const std::vector<bool> complete = {true, true, false};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(record["outputs"][i]["name"], kOutputs[i]);
    EXPECT_EQ(record["outputs"][i]["complete"], complete[i]) << record["outputs"][i];
  }
  EXPECT_EQ(record["outputs"][2]["size"], fs::file_size(s.path("REPORT.PRT")));
  EXPECT_EQ(inputs_of(s), inputs);
  expect_no_temporary(s);
}

// ------------------------------------------------ inputs no regular file

struct OddInput {
  std::string name;
  std::string kind;  // "fifo", or the device a link leads to
};

void PrintTo(const OddInput& c, std::ostream* os) { *os << c.name << " as " << c.kind; }

class NotRegular : public testing::TestWithParam<OddInput> {};

// A pipe or a device would be read by netinv or emisinv and by the digest:
// refused before anything runs, and never opened for reading.
TEST_P(NotRegular, IsRefusedBeforeAnythingRuns) {
  const OddInput& c = GetParam();
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  s.remove(c.name);
  if (c.kind == "fifo")
    ASSERT_EQ(::mkfifo(s.path(c.name).c_str(), 0666), 0);
  else
    ASSERT_EQ(::symlink(c.kind.c_str(), s.path(c.name).c_str()), 0);
  const auto inputs = inputs_of(s);
  const auto names = s.files();
  const auto r = s.run(INVENTORY_BIN, {"run"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(has(r.err, "  input " + c.name + " is not a regular file\n")) << r.err;
  EXPECT_EQ(s.files(), names);
  EXPECT_EQ(inputs_of(s), inputs);
}

INSTANTIATE_TEST_SUITE_P(RunHostile, NotRegular,
                         testing::Values(OddInput{"ZFACT", "fifo"}, OddInput{"TRNPLN.IN", "fifo"},
                                         OddInput{"seasonal", "/dev/zero"},
                                         OddInput{"jersey.fac", "/dev/tty"}),
                         [](const auto& info) {
                           std::string name = info.param.name + "_" +
                                              (info.param.kind == "fifo" ? "fifo" : "device");
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

}  // namespace
