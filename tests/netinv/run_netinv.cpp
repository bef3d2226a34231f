#include "run_netinv.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace netinv::testing {

namespace fs = std::filesystem;

Scratch::Scratch() {
  static int count = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "netinv";
  std::replace(name.begin(), name.end(), '/', '_');
  dir_ = ::testing::TempDir() + "netinv-" + std::to_string(::getpid()) + "-" +
         std::to_string(++count) + "-" + name;
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

Scratch::~Scratch() {
  if (::testing::Test::HasFailure()) return;
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
  for (const char* end : {".console.in", ".console.out", ".console.err"})
    fs::remove(dir_ + end, ignored);
}

void Scratch::write(const std::string& name, const std::string& content) const {
  std::ofstream(path(name), std::ios::binary) << content;
}

bool Scratch::exists(const std::string& name) const { return fs::exists(path(name)); }

std::string Scratch::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Scratch::files() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

RunResult Scratch::run(const std::string& input) const {
  // Standard input, output and error are files beside (not in) the
  // working directory, so that the directory holds only what netinv left.
  const std::string base = dir_ + ".console";
  std::ofstream(base + ".in", std::ios::binary) << input;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open((base + ".in").c_str(), O_RDONLY);
    const int out = ::open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir_.c_str()) != 0) std::_Exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execl(NETINV_PATH, NETINV_PATH, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  RunResult r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  };
  r.out = slurp(base + ".out");
  r.err = slurp(base + ".err");
  return r;
}

std::vector<recio::VmtRecord> Scratch::vmt(const std::string& name) const {
  const std::string bytes = read(name);
  std::vector<recio::VmtRecord> records;
  if (bytes.empty()) return records;
  EXPECT_EQ(static_cast<unsigned char>(bytes.front()), 0x4B) << "file mark";
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x82) << "end mark";
  EXPECT_EQ((bytes.size() - 2) % 14, 0u) << "14 bytes a record";
  for (std::size_t at = 1; at + 14 <= bytes.size() - 1; at += 14) {
    EXPECT_EQ(bytes[at], 12);
    EXPECT_EQ(bytes[at + 13], 12);
    recio::VmtRecord r;
    std::memcpy(&r.pgrid, bytes.data() + at + 1, 2);
    std::memcpy(&r.pcodes, bytes.data() + at + 3, 2);
    std::memcpy(&r.pvmt, bytes.data() + at + 5, 4);
    std::memcpy(&r.psped, bytes.data() + at + 9, 2);
    std::memcpy(&r.ph, bytes.data() + at + 11, 2);
    records.push_back(r);
  }
  return records;
}

std::string shown(const std::vector<std::string>& records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) out += (i ? "\r\n" : "") + records[i];
  return out + (records.empty() ? "" : "\r\n") + "Stop - Program terminated.\r\n\r\n";
}

std::string node_card(int node, int x, int y) {
  char line[64];
  std::snprintf(line, sizeof line, "N%5d %10d %10d\n", node, x, y);
  return line;
}

std::string link_record(int anode, int bnode, int area, const char* distance, int facility,
                        int lanes, int zone, int capacity, int volume) {
  char line[80];
  std::snprintf(line, sizeof line, "%5d%5d%1d%4s 3000      %2d%2d%2d%6d%6d\n", anode, bnode, area,
                distance, facility, lanes, zone, capacity, volume);
  return line;
}

}  // namespace netinv::testing

namespace netinv::testing {

void Region::write_to(const Scratch& s) const {
  s.write("TRNPLN.IN", cards);
  s.write("VEHFACT", vehfact);
  s.write("OFFNET", offnet);
  s.write("MHOURPCT.FAC", hourpct);
  s.write("ZFACT", zfact);
}

float test_hour_percent(int hour) {
  return hour == 3 ? 0.0f : hour == 8 ? 10.0f : hour == 17 ? 12.0f : 2.0f;
}

std::string hour_record(int fclass, int area) {
  char line[200];
  int at = std::snprintf(line, sizeof line, "%d %d ", fclass, area);
  for (int h = 1; h <= 24; ++h)
    at += std::snprintf(line + at, sizeof line - static_cast<std::size_t>(at), "%6.1f",
                        static_cast<double>(test_hour_percent(h)));
  return std::string(line) + "\n";
}

Region small_region(const std::string& cards) {
  Region r;
  r.cards = cards;
  r.offnet = "    5           3.2\n";
  r.hourpct = hour_record(1, 1) + hour_record(2, 1) + hour_record(3, 1);
  return r;
}

}  // namespace netinv::testing
