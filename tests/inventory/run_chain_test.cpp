// inventory run through the real programs: the example region end to end,
// and each way the run must refuse to start or stop at the failing step.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "project_version.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::Scratch;
using test_support::Snapshot;

// The order is part of the test: the record's inputs are compared with this list index by index.
const std::vector<std::string> kInputs = {
    "TRNPLN.IN",    "VEHFACT",      "OFFNET",     "MHOURPCT.FAC", "ZFACT",      "seasonal",
    "fapa96st.PHL", "fapa96st.FAC", "jersey.fac", "FAPA05ST.DEL", "FAPA05ST.MD"};

// The digest as sha256sum computes it.
std::string sha256sum(const std::string& path) {
  // An outside program works out the digest, so the one in run.json is not checked against
  // inventory's own code. Only the first 64 characters, the hex digits, are read; the file name
  // printed after them is dropped. If the pipe cannot be opened the result is empty and the
  // comparison fails.
  std::FILE* pipe = ::popen(("sha256sum '" + path + "'").c_str(), "r");
  if (!pipe) return "";
  char digest[65] = {};
  const std::size_t got = std::fread(digest, 1, 64, pipe);
  ::pclose(pipe);
  return std::string(digest, got);
}

json run_record(const Scratch& s) { return json::parse(s.read("run.json")); }

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Replaces the text at a column (from 1) of a record (from 1) of a file.
void edit(const Scratch& s, const std::string& name, int record, int column,
          const std::string& text) {
  // The text overwrites as many bytes as it is long, so the file keeps its size and later records
  // stay in place. For record 2, column 6 the loop passes one newline and the edit starts 5 bytes
  // after it. The record must exist: a failed find plus 1 wraps to 0, the start of the file.
  std::string bytes = s.read(name);
  std::size_t at = 0;
  for (int r = 1; r < record; ++r) at = bytes.find('\n', at) + 1;
  bytes.replace(at + static_cast<std::size_t>(column - 1), text.size(), text);
  s.write(name, bytes);
}

// Each test gets its own fixture and so a fresh copy of the example region in dir. Tests that loop
// over cases make a Scratch for each case instead, so that one case cannot affect the next.
class InventoryRun : public testing::Test {
 protected:
  void SetUp() override { dir.copy_from(EXAMPLE_REGION); }
  test_support::RunResult run(std::vector<std::string> options = {}) const {
    // The subcommand goes in front, so callers pass only what follows it. No directory is named,
    // so the run works in the one it is started in.
    options.insert(options.begin(), "run");
    return dir.run(INVENTORY_BIN, options, "");
  }
  Scratch dir;
};

TEST_F(InventoryRun, ExampleRegionMakesWhatTheProgramsMakeByHandAndRecordsIt) {
  const auto r = run();
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // regex_match has to cover the whole output, so an extra line fails too. Only the seconds and
  // the directory are left open.
  const std::regex console(
      "netinv   status 0 +[0-9.]+ s  700 links read, 8 bypassed\n"
      "check    status 0 +[0-9.]+ s  32856 records, end mark present\n"
      "emisinv  status 0 +[0-9.]+ s  TVMT 8426269\\.\n"
      "done; in .*: region.vmt INVENT.PRT REPORT.PRT run.json\n");
  EXPECT_TRUE(std::regex_match(r.out, console)) << r.out;

  // The same two programs, run by hand through their dialogues, give the expected bytes.
  // INVENT.PRT is named in no answer; netinv makes it by itself.
  Scratch by_hand;
  by_hand.copy_from(EXAMPLE_REGION);
  ASSERT_EQ(by_hand.run(NETINV_BIN, {}, "TRNPLN.IN\nregion.vmt\n").status, 0);
  ASSERT_EQ(by_hand.run(EMISINV_BIN, {}, "region.vmt\nREPORT.PRT\n").status, 0);
  for (const char* name : {"region.vmt", "INVENT.PRT", "REPORT.PRT"})
    EXPECT_EQ(dir.read(name), by_hand.read(name)) << name;

  const json record = run_record(dir);
  EXPECT_EQ(record["version"], PROJECT_VERSION);
  EXPECT_TRUE(std::regex_match(record["started"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  EXPECT_EQ(record["result"], "done");
  EXPECT_EQ(record["exit_status"], 0);
  EXPECT_TRUE(record["failed_step"].is_null());
  // canonical resolves symbolic links, in case the scratch directory is reached through one.
  EXPECT_EQ(fs::path(record["directory"].get<std::string>()), fs::canonical(dir.dir()));

  // The sizes are asserted before indexing because operator[] on a const json does not check its
  // bounds.
  ASSERT_EQ(record["inputs"].size(), kInputs.size());
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    const json& f = record["inputs"][i];
    EXPECT_EQ(f["name"], kInputs[i]);
    EXPECT_EQ(f["size"], fs::file_size(dir.path(kInputs[i]))) << kInputs[i];
    EXPECT_EQ(f["sha256"], sha256sum(dir.path(kInputs[i]))) << kInputs[i];
  }
  const std::vector<std::string> outputs = {"region.vmt", "INVENT.PRT", "REPORT.PRT"};
  ASSERT_EQ(record["outputs"].size(), outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const json& f = record["outputs"][i];
    EXPECT_EQ(f["name"], outputs[i]);
    EXPECT_EQ(f["size"], fs::file_size(dir.path(outputs[i]))) << outputs[i];
    EXPECT_EQ(f["sha256"], sha256sum(dir.path(outputs[i]))) << outputs[i];
    EXPECT_EQ(f["complete"], true) << outputs[i];
    EXPECT_FALSE(f.contains("note"));
  }
  for (const json& f : record["inputs"]) EXPECT_FALSE(f.contains("changed")) << f;
  EXPECT_FALSE(record.contains("signal"));

  const json& steps = record["steps"];
  ASSERT_EQ(steps.size(), 3u);
  const std::vector<std::string> names = {"netinv", "check", "emisinv"};
  // The check step has no dialogue and so no answers; it takes its file as an argument, which is
  // tested below.
  const std::vector<std::vector<std::string>> answers = {
      {"TRNPLN.IN", "region.vmt"}, {}, {"region.vmt", "REPORT.PRT"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(steps[i]["step"], names[i]);
    EXPECT_EQ(steps[i]["answers"], answers[i]);
    EXPECT_EQ(steps[i]["status"], 0);
    EXPECT_EQ(steps[i]["succeeded"], true);
    EXPECT_EQ(steps[i]["version"], PROJECT_VERSION);
    EXPECT_GE(steps[i]["seconds"].get<double>(), 0.0);
  }
  EXPECT_EQ(steps[1]["arguments"], json::array({"check", "region.vmt"}));
  EXPECT_EQ(steps[0]["figures"]["records_read"], 700);
  EXPECT_EQ(steps[0]["figures"]["records_bypassed"], 8);
  // The file is a one-byte file mark, 14 bytes for each record and a one-byte end mark: 32856
  // records make 459986 bytes, and (459986 - 2) / 14 gives 32856 again.
  EXPECT_EQ(steps[1]["figures"]["records"], (fs::file_size(dir.path("region.vmt")) - 2) / 14);
  EXPECT_EQ(steps[1]["figures"]["end_mark"], "present");
  EXPECT_EQ(steps[2]["figures"]["tvmt"], 8426269.0);
  for (const std::string& name : dir.files())
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << "a temporary file is left: " << name;
}

TEST_F(InventoryRun, MissingInputStopsBeforeAnythingIsCreated) {
  const std::vector<std::vector<std::string>> missing = {
      {"VEHFACT"}, {"ZFACT"}, {"seasonal"}, {"FAPA05ST.MD"}, {"TRNPLN.IN", "jersey.fac"}};
  for (const auto& names : missing) {
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    for (const std::string& name : names) fs::remove(s.path(name));
    // A snapshot holds contents as well as names, so a rewritten file would show up too.
    const Snapshot before = s.snapshot();
    const auto r = s.run(INVENTORY_BIN, {"run", s.dir()}, "");
    EXPECT_EQ(r.status, 2) << names[0];
    EXPECT_EQ(r.out, "");
    for (const std::string& name : names)
      EXPECT_TRUE(has(r.err, "missing input: " + name + " (")) << r.err;
    EXPECT_EQ(s.snapshot(), before) << names[0];
  }
}

TEST_F(InventoryRun, BadZfactFieldFailsAtNetinvAndLeavesNoVmtFile) {
  edit(dir, "ZFACT", 2, 6, "x");  // the factor field of the second record
  const auto r = run();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.out, "netinv   status 1")) << r.out;
  EXPECT_FALSE(has(r.out, "check"));
  EXPECT_TRUE(has(r.err, "failed at netinv: netinv ended with status 1")) << r.err;
  EXPECT_TRUE(has(r.err, "  run-time error F6103: READ(ZFACT)")) << r.err;
  // netinv's report comes once, among the run's lines: the off-network
  // figures worked out beside netinv on the same bad input add none.
  EXPECT_EQ(r.err.rfind("inventory run: failed at netinv", 0), 0u) << r.err;
  EXPECT_FALSE(dir.exists("region.vmt"));
  EXPECT_FALSE(dir.exists("REPORT.PRT"));

  const json record = run_record(dir);
  EXPECT_EQ(record["result"], "failed");
  EXPECT_EQ(record["failed_step"], "netinv");
  EXPECT_EQ(record["exit_status"], 1);
  ASSERT_EQ(record["steps"].size(), 1u);
  EXPECT_EQ(record["steps"][0]["reasons"][0], "run-time error F6103: READ(ZFACT)");
  ASSERT_GE(record["outputs"].size(), 1u);
  // The removed file still has its entry, with size 0 and a note, so the record tells what became
  // of it.
  EXPECT_EQ(record["outputs"][0]["name"], "region.vmt");
  EXPECT_EQ(record["outputs"][0]["size"], 0);
  EXPECT_TRUE(has(record["outputs"][0]["note"], "removed")) << record["outputs"][0];
  EXPECT_EQ(record["outputs"][0]["complete"], false);
  // The listing of a netinv that stopped at a bad record is kept, not passed off as whole.
  ASSERT_EQ(record["outputs"].size(), 2u);
  EXPECT_EQ(record["outputs"][1]["name"], "INVENT.PRT");
  EXPECT_EQ(record["outputs"][1]["complete"], false);

  // The directory is ready for the next run once the field is mended.
  dir.copy_from(EXAMPLE_REGION);
  // --replace is needed because the failed run leaves INVENT.PRT and run.json, which would
  // otherwise be refused as existing outputs.
  EXPECT_EQ(run({"--replace"}).status, 0);
}

TEST_F(InventoryRun, ExistingOutputIsRefusedOrWithReplaceReplaced) {
  // run.json counts as an output here: an earlier record alone is enough to refuse the run.
  for (const char* output : {"region.vmt", "INVENT.PRT", "REPORT.PRT", "run.json"}) {
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    s.write(output, "from an earlier run\n");
    const Snapshot before = s.snapshot();
    // The refused run must leave the directory as it was, since the --replace run below starts
    // from the same one.
    const auto refused = s.run(INVENTORY_BIN, {"run"}, "");
    EXPECT_EQ(refused.status, 2) << output;
    EXPECT_TRUE(has(refused.err, std::string("output exists: ") + output)) << refused.err;
    EXPECT_EQ(s.snapshot(), before) << output;

    const auto replaced = s.run(INVENTORY_BIN, {"run", "--replace"}, "");
    EXPECT_EQ(replaced.status, 0) << output << replaced.err;
    EXPECT_NE(s.read(output), "from an earlier run\n") << output;
    for (const std::string& input : kInputs) EXPECT_EQ(s.read(input), before.at(input));
    EXPECT_EQ(run_record(s)["options"]["replace"], true);
  }
}

TEST_F(InventoryRun, NamesThatWouldTouchAnInputOrLeaveTheDirectoryAreRefused) {
  // In order: an input as the VMT file, an input as the report, the default report name as the VMT
  // file, the run's own record, a path out of the directory, a 29-character name, a leading space
  // and a line break.
  const std::vector<std::vector<std::string>> wrong = {
      {"--vmt", "ZFACT"},        {"--report", "TRNPLN.IN"},  {"--vmt", "REPORT.PRT"},
      {"--report", "run.json"},  {"--vmt", "../region.vmt"}, {"--vmt", std::string(29, 'v')},
      {"--cards", " TRNPLN.IN"}, {"--report", "a\nb"}};
  const Snapshot before = dir.snapshot();
  for (std::vector<std::string> options : wrong) {
    // --replace allows existing outputs to be removed, yet it must not get any of these names
    // accepted.
    options.push_back("--replace");
    const auto r = run(options);
    EXPECT_EQ(r.status, 2) << options[1];
    EXPECT_TRUE(has(r.err, "the run cannot start")) << r.err;
    EXPECT_EQ(dir.snapshot(), before) << options[1];
  }
}

TEST_F(InventoryRun, EmisinvStopPassesOnItsStatusAndShowsTheReasonLines) {
  struct Case {
    const char* file;
    int record, column;
    const char* text;
    int status;
    std::vector<std::string> reasons;  // as the report holds them
  };
  // Each text is ten characters wide and overwrites one field: columns 11-20 of the first record
  // of seasonal, columns 24-33 of the fifth record of jersey.fac. emisinv stops with a different
  // status for each, and inventory must end with that same status.
  const Case cases[] = {
      {"seasonal",
       1,
       11,
       "      1.30",
       33,
       {" BAD SEASONAL VMT FACTOR    1    1     1.300",
        " EXECUTION TERMINATED BECAUSE OF VMT DATA ERRORS"}},
      {"jersey.fac",
       5,
       24,
       "     0.000",
       13,
       {" MISSING EMISSIONS FACTOR         3         1       .00",
        " EXECUTION TERMINATED BECAUSE OF EMISSIONS FACTOR ERRORS"}},
  };
  for (const Case& c : cases) {
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    edit(s, c.file, c.record, c.column, c.text);
    // With a report name other than the default, the reason lines can be found only if the run
    // looks in the file it was told to write.
    const auto r = s.run(INVENTORY_BIN, {"run", "--report", "STOPPED.PRT"});
    EXPECT_EQ(r.status, c.status) << c.file;
    EXPECT_TRUE(has(r.out, "emisinv  status " + std::to_string(c.status))) << r.out;
    EXPECT_TRUE(
        has(r.err, "failed at emisinv: emisinv ended with status " + std::to_string(c.status)))
        << r.err;
    // The line breaks on both sides demand the whole report line, its own leading space included,
    // indented by two more.
    for (const std::string& line : c.reasons)
      EXPECT_TRUE(has(r.err, "\n  " + line + "\n")) << r.err;

    const json record = run_record(s);
    EXPECT_EQ(record["failed_step"], "emisinv");
    EXPECT_EQ(record["exit_status"], c.status);
    ASSERT_EQ(record["steps"].size(), 3u);
    EXPECT_EQ(record["steps"][2]["status"], c.status);
    EXPECT_EQ(record["steps"][2]["reasons"], c.reasons);
    EXPECT_TRUE(s.exists("region.vmt")) << "netinv's file is a result";
    EXPECT_EQ(record["outputs"][2]["name"], "STOPPED.PRT");
    EXPECT_EQ(record["outputs"][2]["sha256"], sha256sum(s.path("STOPPED.PRT")));
    // emisinv's own stop ends the report with its lines: whole.
    EXPECT_EQ(record["outputs"][2]["complete"], true);
  }
}

// A file-size limit set here is inherited by inventory and netinv, so the VMT
// file cannot grow to its end. netinv ignores SIGXFSZ itself, whatever it
// inherits: its writes are refused and it reports the failure.
TEST_F(InventoryRun, FileSizeLimitCutsTheVmtFileAndNetinvFails) {
  // Both dispositions pass through exec to the programs started, so the outcome has to be the same
  // for each.
  for (const bool ignore_signal : {true, false}) {
    Scratch s;
    s.copy_from(EXAMPLE_REGION);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Far below the 459986 bytes of the full VMT file. Only the soft limit is lowered, so the
    // process may raise it again afterwards.
    limited.rlim_cur = 100000;
    auto* const old_handler = ::signal(SIGXFSZ, ignore_signal ? SIG_IGN : SIG_DFL);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit and the handler belong to the test process itself. They are put back right after
    // this call, before any check that could leave the test or any further file it writes.
    const auto r = s.run(INVENTORY_BIN, {"run"}, "");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(has(r.err, "failed at netinv")) << r.err;
    EXPECT_TRUE(has(r.err, "WRITE(region.vmt)")) << r.err;
    EXPECT_FALSE(s.exists("region.vmt"));
    EXPECT_FALSE(s.exists("REPORT.PRT"));
    const json record = run_record(s);
    EXPECT_EQ(record["failed_step"], "netinv");
    EXPECT_EQ(record["steps"].size(), 1u);
  }
}

// netinv completes, and the VMT file is then cut at a record boundary before
// the check (as a file system that loses a file's tail would): a netinv
// beside a copy of inventory runs the real one and cuts its file. The check
// finds the missing end mark and emisinv, which would read the cut file as
// complete, is not run.
TEST_F(InventoryRun, VmtFileCutBetweenTheStepsFailsTheCheck) {
  Scratch bin;
  // inventory runs the programs beside its own file, which is how the netinv written below takes
  // the real one's place; the recorded program path confirms it.
  fs::copy_file(INVENTORY_BIN, bin.path("inventory"));
  fs::create_symlink(VMTFILE_BIN, bin.path("vmtfile"));
  fs::create_symlink(EMISINV_BIN, bin.path("emisinv"));
  // A failing netinv passes its status on before any cut. -c keeps truncate from creating
  // region.vmt when there is none, as when netinv is only asked for its version. 1401 bytes are 1
  // + 100 * 14, so no record is split and only the end mark can betray the loss.
  bin.write("netinv", std::string("#!/bin/sh\n'") + NETINV_BIN +
                          "' \"$@\" || exit $?\n"
                          "truncate -c -s 1401 region.vmt\n");  // the file mark and 100 records
  fs::permissions(bin.path("netinv"), fs::perms::owner_all);

  const auto r = dir.run(bin.path("inventory"), {"run"}, "");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "netinv   status 0")) << r.out;
  EXPECT_TRUE(has(r.out, "check    status 1")) << r.out;
  EXPECT_FALSE(has(r.out, "emisinv"));
  EXPECT_TRUE(has(r.err, "failed at check: the check finds the VMT file unfit: no end mark"))
      << r.err;
  EXPECT_TRUE(has(r.err, "  end mark: missing")) << r.err;
  EXPECT_FALSE(dir.exists("REPORT.PRT"));

  const json record = run_record(dir);
  EXPECT_EQ(record["failed_step"], "check");
  ASSERT_EQ(record["steps"].size(), 2u);
  EXPECT_EQ(record["steps"][0]["program"], bin.path("netinv"));
  EXPECT_EQ(record["steps"][1]["figures"]["records"], 100);
  EXPECT_EQ(record["steps"][1]["figures"]["end_mark"], "missing");
  // Unlike the file of a failed netinv, the cut file stays in place, but it is recorded as
  // incomplete although netinv itself ended with status 0.
  EXPECT_EQ(record["outputs"][0]["size"], 1401);
  EXPECT_EQ(record["outputs"][0]["complete"], false);
}

}  // namespace
