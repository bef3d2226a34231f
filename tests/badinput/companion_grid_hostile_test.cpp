// inventory grid and inventory links on hostile input, through the real
// binary: a VMT file that is not one, a bad seasonal field, named pipes and
// devices as inputs and outputs, a full disk, a file-size limit and a
// memory limit. Each run ends in its status and one true message, leaves
// every input as it was, no temporary file and no half-made output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

using test_support::Limits;
using test_support::RunResult;
using test_support::Scratch;

const std::string kInventory = INVENTORY_BINARY;
const std::string kNetinv = NETINV_BINARY;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GRID_HOSTILE_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GRID_HOSTILE_SANITIZER 1
#endif
#endif

// Runs of each fatal-report case: the end under a running hashing thread
// was a race that crashed about one run in five.
constexpr int kRepeats = 50;

// Regular files by name with their bytes (pipes left out: reading one would
// wait for a writer).
std::map<std::string, std::string> regular_files(const Scratch& s) {
  std::map<std::string, std::string> files;
  for (const std::string& name : s.files()) {
    struct stat st {};
    if (::lstat(s.path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files[name] = s.read(name);
  }
  return files;
}

// The example region with the VMT file netinv makes of it and an old grid
// file that a failed run must leave as it is.
void grid_region(const Scratch& s) {
  s.copy_from(EXAMPLE_REGION);
  const RunResult r = s.run(kNetinv, {}, "TRNPLN.IN\nregion.vmt\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  s.write("grid.nc", "an old grid file");
}

// What a failed run must leave: the files of `before` byte for byte, no
// temporary, and no file it was to make.
void expect_nothing_made(const Scratch& s, const std::map<std::string, std::string>& before,
                         const std::string& label) {
  EXPECT_TRUE(regular_files(s) == before) << label << ": a file was changed, made or removed";
  for (const std::string& name : s.files())
    EXPECT_EQ(name.find(".tmp-"), std::string::npos) << label << ": " << name << " left";
}

struct GridCase {
  const char* name;
  std::function<void(const Scratch&)> prepare;  // after the region is laid out
  std::vector<std::string> args;                // after "grid"
  int status;
  std::string err;  // standard error, whole
  int repeats = 1;
  Limits limits = {};
};

void make_fifo(const Scratch& s, const char* name) {
  ASSERT_EQ(::mkfifo(s.path(name).c_str(), 0644), 0) << name;
}

TEST(GridHostile, EachCaseEndsInItsStatusAndOneTrueLine) {
  const std::string no_space = "No space left on device";
  const GridCase cases[] = {
      {"VMT file that is not one",
       [](const Scratch& s) { s.write("bad.vmt", s.read("INVENT.PRT")); },
       {"--vmt", "bad.vmt", "--csv", "grid.csv"},
       1,
       "\r\nrun-time error F6201: READ(./bad.vmt)\r\n- file is not an unformatted record file "
       "(bad file mark)\r\n",
       kRepeats},
      {"seasonal field that is not a number",
       [](const Scratch& s) { s.write("seasonal", "    1     0.9x      1.0       1.0\n"); },
       {"--csv", "grid.csv"},
       1,
       "\r\nrun-time error F6103: READ(./seasonal)\r\n- field is not a valid real number (record "
       "1, columns 11-20: \"0.9x      \")\r\n",
       kRepeats},
      {"VMT file a named pipe",
       [](const Scratch& s) { make_fifo(s, "pipe.vmt"); },
       {"--vmt", "pipe.vmt"},
       2,
       "inventory grid: ./pipe.vmt is not a regular file (a named pipe): each input is read "
       "twice, for the grid and for its SHA-256\n"},
      {"seasonal a named pipe",
       [](const Scratch& s) {
         s.remove("seasonal");
         make_fifo(s, "seasonal");
       },
       {},
       2,
       "inventory grid: ./seasonal is not a regular file (a named pipe): each input is read "
       "twice, for the grid and for its SHA-256\n"},
      {"VMT file a device",
       nullptr,
       {"--vmt", "/dev/zero"},
       2,
       "inventory grid: /dev/zero is not a regular file (a character device): each input is "
       "read twice, for the grid and for its SHA-256\n"},
      {"netCDF file a named pipe",
       [](const Scratch& s) { make_fifo(s, "out.nc"); },
       {"-o", "out.nc"},
       2,
       "inventory grid: -o out.nc is a named pipe: a netCDF file must be a regular file (--csv "
       "and --map can write to a pipe or a device)\n"},
      {"netCDF file a full device",
       nullptr,
       {"-o", "/dev/full"},
       2,
       "inventory grid: -o /dev/full is a character device: a netCDF file must be a regular file "
       "(--csv and --map can write to a pipe or a device)\n"},
      {"table to a full device",
       nullptr,
       {"-o", "new.nc", "--csv", "/dev/full"},
       1,
       "inventory grid: /dev/full: cannot write: " + no_space + "\n"},
      {"picture to a full device",
       nullptr,
       {"-o", "new.nc", "--map", "/dev/full"},
       1,
       "inventory grid: /dev/full: cannot write: " + no_space + "\n"},
      {"netCDF file over the file-size limit",
       nullptr,
       {"-o", "new.nc", "--by-class"},
       1,
       "inventory grid: new.nc: cannot write: File too large (NetCDF: HDF error at close)\n",
       1,
       {.file_size = 60000}},
  };
  for (const GridCase& c : cases) {
    Scratch s;
    grid_region(s);
    if (c.prepare) c.prepare(s);
    const auto before = regular_files(s);
    std::vector<std::string> args{"grid"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (int run = 0; run < c.repeats; ++run) {
      const RunResult r = s.run(kInventory, args, "", c.limits);
      ASSERT_EQ(r.status, c.status) << c.name << ", run " << run << "\n" << r.err;
      ASSERT_EQ(r.err, c.err) << c.name << ", run " << run;
      ASSERT_EQ(r.out, "") << c.name;
      expect_nothing_made(s, before, c.name);
    }
  }
}

// A disk that fills up while HDF5 writes the netCDF file: a file system of
// a few kilobytes, mounted for the run in a mount namespace of its own.
// Standard output carries what the file system holds after the run.
TEST(GridHostile, FullDiskIsOneLineAndLeavesNothing) {
  Scratch probe;
  if (probe
          .run("/usr/bin/unshare", {"-m", "/bin/sh", "-c", "mkdir m && mount -t tmpfs tmpfs m"}, "")
          .status != 0)
    GTEST_SKIP() << "mounting is not allowed here (unshare -m, mount -t tmpfs refused)";
  for (const char* size : {"24k", "64k", "120k"}) {
    Scratch s;
    grid_region(s);
    const auto before = regular_files(s);
    const std::string script =
        std::string(
            "mkdir -p full && exec /usr/bin/unshare -m /bin/sh -c 'mount -t tmpfs -o "
            "size=") +
        size +
        " tmpfs full && \"$0\" grid --by-class --crs EPSG:26918 -o full/g.nc; s=$?; ls -A full; "
        "exit $s' \"$1\"";
    const RunResult r = s.run("/bin/sh", {"-c", script, "sh", kInventory}, "");
    EXPECT_EQ(r.status, 1) << size << "\n" << r.err;
    EXPECT_TRUE(
        r.err.starts_with("inventory grid: full/g.nc: cannot write: No space left on "
                          "device (NetCDF: HDF error at "))
        << size << "\n"
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "") << size << ": left on the full disk";
    auto after = regular_files(s);
    EXPECT_TRUE(after == before) << size;
  }
}

// Address-space limits from the smallest that lets the run through down to
// where the program cannot start: every run in between succeeds or says
// that memory ran out (status 1), and leaves no temporary and no output.
TEST(LinksHostile, MemoryLimitSaysMemory) {
#ifdef GRID_HOSTILE_SANITIZER
  GTEST_SKIP() << "the sanitizers keep terabytes of address space: no memory limit can be set "
                  "(the normal build runs this test)";
#else
  Scratch s;
  s.copy_from(EXAMPLE_REGION);
  const std::string command =
      " && exec \"$1\" links --geojson out.geojson --crs EPSG:26918 -o out.csv --summary out.txt";
  auto run_at = [&](long kib, const std::string& what) {
    return s.run("/bin/sh", {"-c", "ulimit -v " + std::to_string(kib) + what, "sh", kInventory},
                 "");
  };
  auto clear = [&] {
    for (const char* out : {"out.geojson", "out.csv", "out.txt"}) s.remove(out);
  };
  long low = 1000, high = 600000;  // KiB: the run fails at low, passes at high
  ASSERT_EQ(run_at(high, command).status, 0);
  while (high - low > 16) {
    const long mid = (low + high) / 2;
    (run_at(mid, command).status == 0 ? high : low) = mid;
    clear();
  }
  const auto before = regular_files(s);
  int said_memory = 0;
  // Steps of 256 KiB over 24 MiB reach each part that can run out first:
  // the rows, netinv's tables, PROJ and its database, the start.
  for (long kib = high - 16; kib > high - 24576; kib -= 256) {
    const RunResult r = run_at(kib, command);
    if (r.status != 0 && r.status != 1 && run_at(kib, " && exec \"$1\" --version").status != 0)
      break;  // below this the loader or the libraries' own start gives up
    ASSERT_TRUE(r.status == 0 || r.status == 1) << kib << " KiB: status " << r.status << "\n"
                                                << r.err;
    if (r.status == 0) {
      clear();
      continue;
    }
    ++said_memory;
    EXPECT_NE(r.err.find("memory"), std::string::npos) << kib << " KiB\n" << r.err;
    EXPECT_EQ(r.err.find("PROJ finds no way"), std::string::npos) << kib << " KiB\n" << r.err;
    expect_nothing_made(s, before, std::to_string(kib) + " KiB");
  }
  EXPECT_GT(said_memory, 0);
#endif
}

}  // namespace
