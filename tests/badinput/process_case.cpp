/*
 * Prepares a scratch directory, runs programs in it and compares its files before and after. A
 * typical test calls vmt_region, takes a snapshot with regular_files, runs its program, then
 * passes a second snapshot to expect_unchanged_except.
 */
#include "process_case.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace process_case {

// The tests' static tables bind references to these strings; copies could be taken before the
// strings are constructed.
const std::string kNetinv = NETINV_BINARY;
const std::string kEmisinv = EMISINV_BINARY;
const std::string kVmtfile = VMTFILE_BINARY;
const std::string kInventory = INVENTORY_BINARY;

void vmt_region(const Scratch& s) {
  s.copy_from(EXAMPLE_REGION);
  const ChildResult r = run_in(s, kNetinv, {}, "TRNPLN.IN\nregion.vmt\n");
  // A failure returns from this function only; the calling test goes on, without cut.vmt.
  ASSERT_EQ(r.status, 0) << r.err;
  s.remove("INVENT.PRT");
  s.write("cut.vmt", s.read("region.vmt").substr(0, 5000));
}

ChildResult run_in(const Scratch& s, const std::string& program,
                   const std::vector<std::string>& args, const std::string& input,
                   const Limits& limits) {
  return test_support::run_child(program, args, input, s.dir(), false, limits);
}

Snapshot regular_files(const Scratch& s) {
  Snapshot files;
  for (const std::string& name : s.files()) {
    struct stat st {};
    // lstat, since stat would follow a link and count its target as a regular file.
    if (::lstat(s.path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files[name] = s.read(name);
  }
  return files;
}

std::vector<std::string> names(const Snapshot& files) {
  std::vector<std::string> list;
  for (const auto& [name, bytes] : files) list.push_back(name);
  return list;
}

std::vector<std::string> temporaries(const Scratch& s) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(s.dir())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos) found.push_back(name);
  }
  // Directory iteration has no fixed order.
  std::sort(found.begin(), found.end());
  return found;
}

int lines_in(const std::string& text) {
  // Counts newlines, so an unterminated last line is left out: "a\nb" gives 1.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void expect_unchanged_except(const Snapshot& before, const Snapshot& after,
                             const std::vector<std::string>& outputs) {
  // Walks `before` only, so a file new in `after` is not reported.
  for (const auto& [name, bytes] : before) {
    if (std::find(outputs.begin(), outputs.end(), name) != outputs.end()) continue;
    const auto it = after.find(name);
    if (it == after.end()) {
      ADD_FAILURE() << name << " is gone";
      continue;
    }
    EXPECT_TRUE(it->second == bytes) << name << " was changed";
  }
}

}  // namespace process_case
