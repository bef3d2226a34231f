/*
 * Runs a program in a scratch directory on input files with a fault and compares the outcome with
 * what the case expects. run_case takes the good files by value, spoils and writes them, and
 * snapshots the directory on both sides of the run; the difference gives the changed and created
 * files. The string helpers build file contents and search texts.
 */
#include "bad_input_case.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace badinput {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string lines(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) text += r + "\n";
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // Checked so that a text no longer in the good file fails the test instead of quietly running it
  // without its fault.
  EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" to replace";
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string garbage(std::size_t n, unsigned seed) {
  std::string bytes(n, '\0');
  // The 1 gives seed 0 a state other than 0, which these shifts would never leave.
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

void run_case(const std::string& binary, const Case& c, Files files,
              const std::string& usual_replies) {
  if (c.limits.unprivileged && !can_run_unprivileged()) {
    GTEST_SKIP() << "no unprivileged user to run as";
  }
  Scratch s;
  if (c.spoil) c.spoil(files);
  for (const auto& [name, content] : files) s.write(name, content);
  if (c.prepare) c.prepare(s);
  // Taken after prepare, so what that makes does not count as created by the run.
  const Snapshot before = s.snapshot();

  const RunResult r = s.run(binary, {}, c.replies.empty() ? usual_replies : c.replies, c.limits);

  EXPECT_EQ(r.status, c.status) << "standard output:\n" << r.out << "\nstandard error:\n" << r.err;
  std::size_t at = 0;
  for (const std::string& text : c.console) {
    const std::size_t found = r.out.find(text, at);
    EXPECT_NE(found, std::string::npos) << "console lacks \"" << text << "\" (in order):\n"
                                        << r.out;
    // The next search starts after this match, so a text listed twice has to be shown twice.
    if (found != std::string::npos) at = found + text.size();
  }
  if (c.report.empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_TRUE(r.err.starts_with("\r\nrun-time error " + c.report)) << "standard error:\n"
                                                                     << r.err;
  }

  const Snapshot after = s.snapshot();
  for (const auto& [name, bytes] : before) {
    if (std::find(c.replaced.begin(), c.replaced.end(), name) != c.replaced.end()) continue;
    const auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name << " was removed";
    EXPECT_TRUE(it->second == bytes) << name << " was changed";
  }
  std::vector<std::string> created;
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name)) created.push_back(name);
  }
  EXPECT_EQ(created, c.created);
  if (c.check) c.check(s, r);
}

}  // namespace badinput
