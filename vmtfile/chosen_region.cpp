/*
 * Settles which region tables a command follows and refuses a region file that has problems.
 * choose_region() takes the file named by --region, or else asks own_region(), which looks for a
 * REGION beside the VMT file and falls back to the built-in tables. An empty file name stands for
 * the built-in region throughout. When two VMT files are compared, A's region is used for both and
 * B's is read only to warn of a difference.
 */
#include "chosen_region.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "region/region_file.h"
#include "vmt_reader.h"

namespace vmtfile {

namespace {

namespace fs = std::filesystem;

// Standard input, /dev/fd/N and a shell's process substitution are read
// through /dev and /proc, which hold no region.
bool under_system_directory(const std::string& path) {
  // The path is tidied as text, so "/tmp/../dev/stdin" is seen as "/dev/stdin". A path that can't
  // be made absolute counts as a system one and gets no region.
  std::error_code ec;
  const std::string whole = fs::absolute(path, ec).lexically_normal().string();
  if (ec) return true;
  return whole.starts_with("/dev/") || whole.starts_with("/proc/");
}

bool exists_as_name(const std::string& path) {
  std::error_code ec;
  // The link itself is looked at, not its target: a REGION that is a broken link still counts as
  // there, so it is read instead of being passed over for the built-in region.
  return fs::exists(fs::symlink_status(path, ec));
}

// The region a VMT file gives on its own: the REGION beside it, or the
// built-in region; `file` empty for the built-in one.
region::Parsed own_region(const std::string& vmt, std::string& file) {
  file = region_beside(vmt);
  if (file.empty() || !exists_as_name(file)) {
    file.clear();
    return {region::builtin(), {}};
  }
  return region::read_region_file(file);
}

std::string described(const std::string& file) {
  return file.empty() ? "the built-in region" : file;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  // On an error equivalent() gives false, so the files count as different and their tables are
  // compared.
  return a == b || fs::equivalent(a, b, ec);
}

void warn_if_b_differs(const Options& options, const ChosenRegion& chosen) {
  if (options.second.empty() || region_beside(options.second).empty()) return;
  std::string file;
  const region::Parsed b = own_region(options.second, file);
  // Nothing to warn of when both use the built-in region or the same file, nor when B's tables
  // equal A's.
  if (file.empty() ? chosen.file.empty() : !chosen.file.empty() && same_file(file, chosen.file))
    return;
  if (b.problems.empty() && b.region == chosen.tables) return;
  complain("warning: the region of " + options.second + " (" + described(file) +
           (b.problems.empty() ? "" : ", which has problems") + ") is not that of " +
           options.input + " (" + described(chosen.file) + "), which both files follow");
}

}  // namespace

std::string region_beside(const std::string& vmt) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(vmt, ec)) || under_system_directory(vmt)) return {};
  return (fs::path(vmt).parent_path() / std::string(region::kRegionFile)).string();
}

bool choose_region(const Options& options, ChosenRegion& chosen) {
  region::Parsed parsed;
  if (!options.region.empty()) {
    chosen.file = options.region;
    parsed = region::read_region_file(options.region);
  } else {
    parsed = own_region(options.input, chosen.file);
  }
  if (!parsed.problems.empty()) {
    for (const region::Problem& p : parsed.problems)
      std::fprintf(stderr, "%s\n", region::problem_line(chosen.file, p).c_str());
    complain("the region file " + chosen.file + " has problems; nothing written");
    return false;
  }
  chosen.tables = parsed.region;
  if (options.region.empty()) warn_if_b_differs(options, chosen);
  return true;
}

std::string county_name(const region::Region& r, int county) {
  // Guards the index into county_label, which is used from 1.
  if (county < 1 || county > r.counties) return {};
  return std::string(region::name_of(r.county_label[county]));
}

}  // namespace vmtfile
