/*
 * Runs inventory links and netinv on the same scratch region and checks that the two agree. A test
 * fills region/ first, since run_netinv works on a copy of that directory as it stands when
 * called. The table then goes from links.csv through parse_csv to expect_table_agrees, which holds
 * it against the counts in netinv's listing and the records in its VMT file. VMT is compared as
 * whole hundredths, so those sums must match exactly.
 */
#include "links_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "child.h"
#include "vmt_bytes.h"

namespace links_test {

namespace fs = std::filesystem;

// Reads character by character, with a quote opening a quoted field only where the field is still
// empty. For example, "a,""b" in quotes yields the single field a,"b since commas and CR LF inside
// quotes are plain text.
Table parse_csv(const std::string& text) {
  Table t;
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The doubled quote has to be tested before the closing one, or its first half would end the
      // field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else if (c == ',') {
      fields.push_back(field);
      field.clear();
    } else if (c == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "CR without LF at " << i;
      fields.push_back(field);
      field.clear();
      records.push_back(fields);
      fields.clear();
      // Steps over the LF, which would otherwise be reported as a bare one and start the next
      // field.
      ++i;
    } else {
      EXPECT_NE(c, '\n') << "LF without CR at byte " << i;
      field += c;
    }
  }
  // Leftover text here is an unfinished record; it is reported and not added to the table.
  EXPECT_TRUE(fields.empty() && field.empty()) << "the last line has no CR LF";
  if (records.empty()) {
    ADD_FAILURE() << "no header row";
    return t;
  }
  t.header = records[0];
  for (std::size_t r = 1; r < records.size(); ++r) {
    EXPECT_EQ(records[r].size(), t.header.size()) << "row " << r;
    std::map<std::string, std::string> row;
    for (std::size_t f = 0; f < t.header.size() && f < records[r].size(); ++f)
      row[t.header[f]] = records[r][f];
    t.rows.push_back(row);
  }
  return t;
}

// Turns two-decimal text into an integer: "12.34" gives 1234. The sign is taken from the text
// because the whole part of "-0.50" is 0 and would lose it; the result is -50. Other shapes fail
// the test and count as 0.
std::int64_t hundredths(const std::string& s) {
  const std::size_t dot = s.find('.');
  EXPECT_TRUE(dot != std::string::npos && dot + 3 == s.size()) << "'" << s << "'";
  if (dot == std::string::npos || dot + 3 != s.size()) return 0;
  const bool negative = !s.empty() && s[0] == '-';
  const std::int64_t whole = std::strtoll(s.substr(negative, dot - negative).c_str(), nullptr, 10);
  const std::int64_t part = std::strtoll(s.substr(dot + 1).c_str(), nullptr, 10);
  return (negative ? -1 : 1) * (whole * 100 + part);
}

void copy_region(const Scratch& s, const std::string& from) {
  fs::create_directories(s.path("region"));
  for (const auto& entry : fs::directory_iterator(from))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), s.path("region/" + entry.path().filename().string()),
                    fs::copy_options::overwrite_existing);
}

test_support::RunResult run_links(const Scratch& s, const std::vector<std::string>& args) {
  std::vector<std::string> all{"links"};
  all.insert(all.end(), args.begin(), args.end());
  return s.run(INVENTORY_BIN, all, "");
}

// Runs in its own netinv/ directory so that its outputs do not land in region/. The input text
// names the card file and then the VMT file.
NetinvRun run_netinv(const Scratch& s) {
  NetinvRun n;
  fs::create_directories(s.path("netinv"));
  for (const auto& entry : fs::directory_iterator(s.path("region")))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), s.path("netinv/" + entry.path().filename().string()),
                    fs::copy_options::overwrite_existing);
  const auto r = test_support::run_child(NETINV_BIN, {}, "TRNPLN.IN\nout.vmt\n", s.path("netinv"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string listing = s.read("netinv/INVENT.PRT");
  const std::string mark = "1  INPUT FILE READ - RECORDS READ -";
  // Searches from the end, so the last summary in the listing counts.
  const std::size_t at = listing.rfind(mark);
  EXPECT_NE(at, std::string::npos) << "no run summary in INVENT.PRT";
  if (at != std::string::npos) {
    const std::string line = listing.substr(at, listing.find('\r', at) - at);
    n.records_read = std::strtol(line.substr(mark.size(), 8).c_str(), nullptr, 10);
    const std::size_t b = line.find("BYPASSED =");
    n.bypassed = std::strtol(line.substr(b + 10).c_str(), nullptr, 10);
  }
  n.vmt = s.read("netinv/out.vmt");
  return n;
}

void expect_table_agrees(const Table& table, const NetinvRun& netinv) {
  long stored = 0, bypassed = 0, records = 0;
  std::int64_t vmt = 0;
  for (const auto& row : table.rows) {
    const std::string& status = row.at("status");
    if (status != "dropped" && status != "not_stored") ++stored;
    if (status == "bypassed") ++bypassed;
    if (!row.at("records").empty()) {
      records += std::stol(row.at("records"));
      vmt += hundredths(row.at("daily_vmt"));
    }
  }
  EXPECT_EQ(stored, netinv.records_read);
  EXPECT_EQ(bypassed, netinv.bypassed);

  const auto file = test_support::vmt_records(netinv.vmt);
  // Stops here if the table claims more records than the file holds, as the loop below would read
  // past the end. The file may hold more.
  ASSERT_LE(static_cast<std::size_t>(records), file.size());
  std::int64_t file_vmt = 0;
  for (long i = 0; i < records; ++i) file_vmt += file[static_cast<std::size_t>(i)].pvmt;
  EXPECT_EQ(vmt, file_vmt);

  // Each link's run of records, in file order.
  std::size_t next = 0;
  // Runs are found only by counting: rows of 24 and 24 records take 0 to 23 and 24 to 47. One
  // wrong count therefore shifts every later link's run.
  int mismatches = 0;
  for (const auto& row : table.rows) {
    if (row.at("records").empty()) continue;
    const std::size_t n = std::stoul(row.at("records"));
    std::int64_t own = 0;
    double hours = 0;
    long outside = 0;   // records emisinv refuses for their cell
    bool codes = true;  // every record of the run carries the link's county and class
    for (std::size_t i = next; i < next + n && i < file.size(); ++i) {
      own += file[i].pvmt;
      // The cell is packed as east * 100 + north: 1942 is east 19, north 42, outside the grid
      // because north ends at 41.
      const int east = file[i].pgrid / 100, north = file[i].pgrid - 100 * east;
      outside += east < 1 || east > 33 || north < 1 || north > 41;
      // County is the thousands of the code and class its tens digit, so 1030 means county 1,
      // class 3.
      codes = codes && std::to_string(file[i].pcodes / 1000) == row.at("county") &&
              std::to_string(file[i].pcodes / 10 % 10) == row.at("class");
      if (file[i].psped > 0) hours += static_cast<double>(file[i].pvmt) / file[i].psped;
    }
    next += n;
    const bool same = codes && own == hundredths(row.at("daily_vmt")) &&
                      std::abs(hours - std::stod(row.at("daily_vehicle_hours"))) <= 0.005 &&
                      std::to_string(outside) == row.at("records_outside_reported_grid") &&
                      row.at("warning") == (outside > 0 ? "outside_reported_grid" : "");
    // Details are printed for the first five mismatches, while the count goes on for the final
    // check.
    if (!same && ++mismatches <= 5)
      ADD_FAILURE() << "record " << row.at("record") << ": VMT " << row.at("daily_vmt") << " and "
                    << row.at("daily_vehicle_hours") << " h, "
                    << row.at("records_outside_reported_grid") << " outside the grid '"
                    << row.at("warning") << "'; its records " << own << " hundredths " << hours
                    << " h, " << outside << " outside";
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace links_test
