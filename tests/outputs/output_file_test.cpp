// Outputs put in place only when complete: what each kind of target becomes,
// what a dropped output leaves, and the modes the finished files get.
#include "outputs/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "outputs/process.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;
using outputs::Entry;
using outputs::OutputFile;
using test_support::Scratch;

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Temporary files anywhere under the scratch directory.
int temporaries(const Scratch& s) {
  int n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(s.dir()))
    n += entry.path().filename().string().find(".tmp-") != std::string::npos;
  return n;
}

struct Target {
  const char* name;
  Entry entry;
  void (*lay_out)(const Scratch&);
  const char* file;  // where the bytes land
  bool link_stays;   // "out" is still a symbolic link afterwards
  mode_t mode;       // 0: a new file's
};

const Target kTargets[] = {
    {"new file", Entry::follow, [](const Scratch&) {}, "out", false, 0},
    {"existing file keeps its mode", Entry::follow,
     [](const Scratch& s) {
       s.write("out", "old");
       s.set_mode("out", 0640);
     },
     "out", false, 0640},
    {"link: the file it names is replaced", Entry::follow,
     [](const Scratch& s) {
       s.write("named", "old");
       s.set_mode("named", 0604);
       fs::create_symlink("named", s.path("out"));
     },
     "named", true, 0604},
    {"dangling link: the file it names is made", Entry::follow,
     [](const Scratch& s) { fs::create_symlink("named", s.path("out")); }, "named", true, 0},
    {"chain of links, the last dangling", Entry::follow,
     [](const Scratch& s) {
       s.make_dir("d");
       fs::create_symlink("d/middle", s.path("out"));
       fs::create_symlink("named", s.path("d/middle"));  // relative to d
     },
     "d/named", true, 0},
    {"replace: a link is replaced, not followed", Entry::replace,
     [](const Scratch& s) {
       s.write("named", "old");
       fs::create_symlink("named", s.path("out"));
     },
     "out", false, 0},
};

TEST(OutputFile, EachTargetInPlaceOnlyWhenPlaced) {
  for (const Target& t : kTargets) {
    Scratch s;
    t.lay_out(s);
    const bool existed = fs::exists(s.path(t.file));
    OutputFile out;
    std::string why;
    ASSERT_TRUE(out.open(s.path("out"), why, t.entry)) << t.name << ": " << why;
    out.put("new ");
    char* p = out.room(8);
    *p++ = '1';
    out.commit(p);
    out.put('\n');
    ASSERT_TRUE(out.finish(why)) << t.name << ": " << why;
    EXPECT_EQ(temporaries(s), 1) << t.name;
    EXPECT_EQ(fs::exists(s.path(t.file)), existed) << t.name;
    if (existed) {
      EXPECT_EQ(s.read(t.file), "old") << t.name << ": nothing changes before the rename";
    }
    ASSERT_TRUE(out.place(why)) << t.name << ": " << why;
    EXPECT_EQ(s.read(t.file), "new 1\n") << t.name;
    EXPECT_EQ(fs::is_symlink(s.path("out")), t.link_stays) << t.name;
    EXPECT_EQ(mode_of(s.path(t.file)), t.mode != 0 ? t.mode : new_file_mode()) << t.name;
    if (t.entry == Entry::replace) {
      EXPECT_EQ(s.read("named"), "old") << t.name;
    }
    EXPECT_EQ(temporaries(s), 0) << t.name;
  }
}

// A name as long as the file system allows is written: the temporary's
// name is cut short to make room for its suffix, in the same directory.
TEST(OutputFile, LongestNamesWritten) {
  Scratch s;
  for (const std::size_t length : {244u, 245u, 250u, 254u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".csv";
    OutputFile out;
    std::string why;
    ASSERT_TRUE(out.open(s.path(name), why)) << length << ": " << why;
    out.put("x");
    ASSERT_TRUE(out.finish(why)) << why;
    const std::vector<std::string> during = s.files();
    EXPECT_EQ(temporaries(s), 1) << length;
    ASSERT_TRUE(out.place(why)) << length << ": " << why;
    EXPECT_EQ(s.read(name), "x") << length;
    EXPECT_EQ(temporaries(s), 0) << length;
    for (const std::string& f : during) EXPECT_LE(f.size(), 255u) << f;
  }
  // A name cut inside a character of several bytes is cut before it.
  const std::string wide = std::string(243, 'n') + "\xc3\xa9\xc3\xa9.csv";  // 251 bytes
  OutputFile out;
  std::string why;
  ASSERT_TRUE(out.open(s.path(wide), why)) << why;
  for (const std::string& f : s.files()) {
    if (f.find(".tmp-") == std::string::npos) continue;
    EXPECT_EQ(f.rfind(std::string(243, 'n') + ".tmp-", 0), 0u) << "cut inside a character";
  }
  out.discard();
}

// A dangling link whose file cannot be made (its directory is missing) is
// refused with the reason; the link stays.
TEST(OutputFile, DanglingLinkIntoNoDirectoryRefused) {
  Scratch s;
  fs::create_symlink("nowhere/x", s.path("out"));
  OutputFile out;
  std::string why;
  EXPECT_FALSE(out.open(s.path("out"), why));
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_TRUE(fs::is_symlink(s.path("out")));
  fs::create_symlink("loop2", s.path("loop1"));
  fs::create_symlink("loop1", s.path("loop2"));
  EXPECT_FALSE(out.open(s.path("loop1"), why));
  EXPECT_EQ(why, "Too many levels of symbolic links");
  EXPECT_EQ(temporaries(s), 0);
}

// What a signal handler removes: the temporaries of outputs not yet in
// place, and nothing once they are placed or dropped.
TEST(OutputFile, RegisteredTemporariesRemoved) {
  Scratch s;
  s.write("old", "old");
  OutputFile pending, placed, dropped;
  outputs::PendingOutput by_name;
  std::string why;
  ASSERT_TRUE(pending.open(s.path("old"), why) && placed.open(s.path("new"), why) &&
              dropped.open(s.path("gone"), why) && by_name.open_by_name(s.path("nc"), why))
      << why;
  ASSERT_TRUE(placed.finish(why) && placed.place(why)) << why;
  dropped.discard();
  // A writer by name makes its file anew under the temporary's name.
  fs::remove(by_name.path());
  s.write(fs::path(by_name.path()).filename().string(), "netcdf");
  EXPECT_EQ(temporaries(s), 2);
  outputs::remove_registered_temporaries();
  EXPECT_EQ(temporaries(s), 0);
  EXPECT_EQ(s.read("old"), "old");
  EXPECT_TRUE(s.exists("new"));
  pending.discard();
}

TEST(OutputFile, DroppedOutputLeavesWhatWasThere) {
  Scratch s;
  s.write("out", "old");
  {
    OutputFile out;
    std::string why;
    ASSERT_TRUE(out.open(s.path("out"), why)) << why;
    out.put("new");
    ASSERT_TRUE(out.finish(why)) << why;
  }  // never placed
  OutputFile dropped;
  std::string why;
  ASSERT_TRUE(dropped.open(s.path("out"), why)) << why;
  dropped.put("new");
  dropped.discard();
  EXPECT_EQ(s.read("out"), "old");
  EXPECT_EQ(temporaries(s), 0);
}

TEST(OutputFile, PipeWrittenInPlaceDirectoryRefused) {
  Scratch s;
  ASSERT_EQ(::mkfifo(s.path("pipe").c_str(), 0600), 0);
  const int reader = ::open(s.path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile out;
  std::string why;
  ASSERT_TRUE(out.open(s.path("pipe"), why)) << why;
  EXPECT_EQ(temporaries(s), 0);
  out.put("through the pipe");
  ASSERT_TRUE(out.finish(why) && out.place(why)) << why;
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 16);
  EXPECT_STREQ(got, "through the pipe");
  ::close(reader);
  EXPECT_FALSE(fs::is_regular_file(s.path("pipe")));

  s.make_dir("dir");
  OutputFile refused;
  EXPECT_FALSE(refused.open(s.path("dir"), why));
  EXPECT_EQ(why, "Is a directory");
  EXPECT_EQ(temporaries(s), 0);
}

// A writer that takes a name and makes the file anew still leaves a file
// with the old one's mode.
TEST(PendingOutput, WriterByNameKeepsTheMode) {
  Scratch s;
  s.write("grid.csv", "old");
  s.set_mode("grid.csv", 0640);
  outputs::PendingOutput pending;
  std::string why;
  ASSERT_TRUE(pending.open_by_name(s.path("grid.csv"), why)) << why;
  ASSERT_NE(pending.path(), s.path("grid.csv"));
  fs::remove(pending.path());
  std::FILE* f = std::fopen(pending.path().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("new", f);
  std::fclose(f);
  EXPECT_EQ(s.read("grid.csv"), "old");
  ASSERT_TRUE(pending.place(why)) << why;
  EXPECT_EQ(s.read("grid.csv"), "new");
  EXPECT_EQ(mode_of(s.path("grid.csv")), 0640u);
  EXPECT_EQ(temporaries(s), 0);
}

TEST(FileIdentity, SameFileByAnyName) {
  Scratch s;
  s.write("a", "x");
  fs::create_hard_link(s.path("a"), s.path("b"));
  fs::create_symlink("a", s.path("c"));
  s.write("d", "x");
  EXPECT_TRUE(outputs::identity_of(s.path("a")) == outputs::identity_of(s.path("b")));
  EXPECT_TRUE(outputs::identity_of(s.path("a")) == outputs::identity_of(s.path("c")));
  EXPECT_FALSE(outputs::identity_of(s.path("a")) == outputs::identity_of(s.path("d")));
  EXPECT_FALSE(outputs::identity_of(s.path("none")) == outputs::identity_of(s.path("none")));
}

}  // namespace
