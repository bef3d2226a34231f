/*
 * Finds the optional region file, keeps its raw text with either its tables or the problems found
 * in it, and then refuses the run or echoes the file. look_for_region fills the RunRegion that the
 * other two take. refuse_bad_region has to run before the tables are used: with problems they are
 * still the built-in ones.
 */
#include "region/run_region.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "recio/console.h"
#include "recio/layout.h"
#include "recio/status.h"
#include "recio/transfer.h"

namespace region {
namespace {

const recio::RecordLayout kEchoHeading("'   REGION FILE REGION'");

// A line of text after a blank carriage control. A layout per line: this
// runs once, at the start.
void write_line(recio::TextChannel& out, std::string_view line) {
  if (line.empty()) return recio::write(out, recio::RecordLayout("1X"));
  recio::write(out, recio::RecordLayout("1X,A" + std::to_string(line.size())), line);
}

}  // namespace

RunRegion look_for_region() {
  RunRegion r;
  std::error_code ec;
  // Links are not followed here, so a dangling link of that name counts as present and goes to the
  // reader.
  const std::filesystem::file_status s =
      std::filesystem::symlink_status(std::string(kRegionFile), ec);
  if (ec || !std::filesystem::exists(s)) return r;
  r.present = true;
  Parsed parsed = read_region_file(std::string(kRegionFile), &r.text);
  r.problems = std::move(parsed.problems);
  if (r.problems.empty()) r.tables = parsed.region;
  return r;
}

void refuse_bad_region(const RunRegion& r) {
  if (r.problems.empty()) return;
  for (const Problem& p : r.problems) write_line(recio::console(), problem_line(kRegionFile, p));
  recio::stop(1);
}

void echo_region(recio::TextChannel& listing, const RunRegion& r) {
  if (!r.present) return;
  recio::write(listing, kEchoHeading);
  std::string_view text = r.text;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    write_line(listing, line);
    // A last line without its newline has nothing more to skip.
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
}

}  // namespace region
