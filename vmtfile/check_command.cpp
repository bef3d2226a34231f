// vmtfile check: walks the whole file and reports its file mark, its
// records, its end mark, records of a wrong length and values outside the
// ranges emisinv accepts: as text, one line each, or as JSON with the
// findings as a list. The ranges are tested on the values as emisinv
// decodes them (single precision); the figures shown are the stored ones.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "chosen_region.h"
#include "code_lookup.h"
#include "commands.h"
#include "figures.h"
#include "frame_scan.h"
#include "region_rules.h"
#include "travel_json.h"
#include "vmt_reader.h"
#include "vmt_values.h"

namespace vmtfile {

namespace {

// What the scan has found so far. verdict() turns it into the result line, and a Findings left at
// its defaults stands for a clean file, so each default must mean "nothing wrong".
struct Findings {
  std::uint64_t wrong_length = 0;
  std::uint64_t out_of_range = 0;
  bool no_records = false;  // what a run that stopped before its first record leaves
  bool incomplete = false;  // no end mark: cut off or never closed
  bool corrupt = false;
  bool not_vmt_file = false;
  bool trailing = false;
  bool read_error = false;
};

// Stands for "no position" in a finding. Zero can't, because byte 0 is a real place: a missing
// file mark is reported there.
constexpr std::uint64_t kNoByte = UINT64_MAX;

// Writes the report: lines of text, or one JSON document whose findings are
// written as they are found (a file can hold millions).
class Report {
 public:
  // The JSON document is opened here and its findings list stays open until finish(), which must
  // therefore be called once, after the last finding.
  Report(OutputFile& out, Format format, const std::string& name)
      : out_(out), json_(format == Format::json) {
    if (json_)
      out_.put("{\n  \"file\": " + json_text(name) + ",\n  \"findings\": [");
    else
      info("file: " + name);
  }

  // A line of the text report that is no finding.
  void info(const std::string& text) {
    if (json_) return;
    out_.put(text);
    out_.put('\n');
  }

  // A finding: about a record (number from 1) or, with record 0, the file.
  void finding(const char* kind, std::uint64_t record, std::uint64_t byte,
               const std::string& message) {
    // Record 3 at byte 29 gives "record 3 at byte 29: message". With record 0 only the message is
    // printed, even when a byte was passed, so messages about the file name their byte themselves.
    if (!json_) {
      std::string where;
      if (record > 0) where = "record " + std::to_string(record);
      if (record > 0 && byte != kNoByte) where += " at byte " + std::to_string(byte);
      info(where.empty() ? message : where + ": " + message);
      return;
    }
    // Record 0 and kNoByte become null, so every finding has the same four keys.
    nlohmann::json f;
    f["kind"] = kind;
    f["record"] = record > 0 ? nlohmann::json(record) : nlohmann::json();
    f["byte"] = byte != kNoByte ? nlohmann::json(byte) : nlohmann::json();
    f["message"] = message;
    // The comma goes before each finding but the first, so nothing needs to know which one will be
    // the last.
    out_.put(std::string(findings_++ == 0 ? "\n    " : ",\n    ") + json_text(f));
  }

  // The facts follow the list because the counts in them are known only when the scan is over.
  // Each fact can end in a comma, as "result" and "clean" come after it.
  void finish(const nlohmann::json& facts, const std::string& result, bool clean) {
    if (!json_) {
      info("result: " + result);
      return;
    }
    // An empty list closes on the line that opened it; otherwise the bracket gets a line of its
    // own.
    out_.put(findings_ == 0 ? "],\n" : "\n  ],\n");
    for (const auto& [key, value] : facts.items())
      out_.put("  " + json_text(key) + ": " + json_text(value) + ",\n");
    out_.put("  \"result\": " + json_text(result) + ",\n  \"clean\": " + json_text(clean) +
             "\n}\n");
  }

 private:
  OutputFile& out_;
  bool json_;
  std::uint64_t findings_ = 0;
};

// Each bit in `faults` gives its own finding, so one record can give several. They carry the
// record number but no byte.
void range_findings(Report& report, std::uint64_t number, const VmtRecord& r, const VmtFields& f,
                    unsigned faults, const region::Region& region) {
  auto outside = [&](const char* kind, const char* what, int v, const std::string& range) {
    report.finding(kind, number, kNoByte,
                   std::string(what) + " " + std::to_string(v) + " outside " + range);
  };
  auto up_to = [](int most) { return "1-" + std::to_string(most); };
  if (faults & bad_county) outside("county", "county", f.county, up_to(region.counties));
  if (faults & bad_east) outside("east", "east index", f.east, "1-33");
  if (faults & bad_north) outside("north", "north index", f.north, "1-41");
  if (faults & bad_state) outside("state", "state", f.state, up_to(region.states));
  if (faults & bad_class) outside("class", "functional class", f.fclass, "1-3");
  if (faults & bad_speed) {
    // One bit covers a speed that is too high and one that is too low, and the decoded value tells
    // them apart. The message prints the stored hundredths: a PSPED of 6050 reads as 60.50. For a
    // low speed the VMT is shown as well, since it decides whether the speed is a fault.
    if (f.speed > 55.0f)
      report.finding("speed", number, kNoByte,
                     "speed " + hundredths_text(r.psped) + " above 55.00");
    else
      report.finding(
          "speed", number, kNoByte,
          "speed " + hundredths_text(r.psped) + " below 3.00 with VMT " + hundredths_text(r.pvmt));
  }
  if (faults & bad_hour) outside("hour", "hour", f.hour, "1-24");
}

// A record decoded and tested as emisinv run with the region tests it, for
// the findings.
void check_fields(Report& report, std::uint64_t number, const VmtRecord& r, Findings& found,
                  const region::Region& region) {
  const VmtFields f = decode(r);
  const unsigned faults = range_faults(f, region);
  if (faults != 0) {
    // Counts records, not faults: a record with a bad county and a bad hour adds one here and two
    // findings to the report.
    ++found.out_of_range;
    range_findings(report, number, r, f, faults, region);
  }
}

// The same for a record in the reading buffer that the lookup does not
// find clean, kept out of the loop over the usual records.
[[gnu::noinline]] void check_bytes(Report& report, std::uint64_t number, const unsigned char* data,
                                   Findings& found, const region::Region& region) {
  check_fields(report, number, record_from_bytes(data), found, region);
}

void check_record(Report& report, const FrameItem& item, Findings& found,
                  const region::Region& region) {
  // A longer record is reported and then tested on its first 12 bytes, so it can count both as
  // wrong in length and as out of range. A shorter one lacks some of the fields, so it must not
  // reach the decoding.
  if (item.length != kHeadBytes) {
    ++found.wrong_length;
    report.finding("wrong_length", item.number, item.offset,
                   std::to_string(item.length) + " bytes, not 12" +
                       (item.length > kHeadBytes ? " (emisinv reads its first 12)"
                                                 : " (emisinv stops with a fatal error here)"));
    if (item.length < kHeadBytes) return;
  }
  check_fields(report, item.number, record_from_bytes(item.head), found, region);
}

// The findings and lines for the way the scan ended; the facts for JSON.
void ending(Report& report, const FrameItem& item, const InputFile& file, Findings& found,
            nlohmann::json& facts) {
  // item.number counts the whole records before the scan ended, so the damaged one is the next:
  // after 5 whole records it is record 6.
  const std::uint64_t hit = item.number + 1;
  const std::string records = "records: " + std::to_string(item.number);
  facts["records"] = item.number;
  // Set first, so that the key is in the JSON however the scan ended; only a proper end mark
  // replaces the null.
  facts["end_mark"] = nullptr;
  switch (item.kind) {
    // run_check() handles records itself and never passes this kind; the case only completes the
    // switch.
    case Frame::record:
      break;
    case Frame::end_mark:
      report.info(records);
      report.info("end mark: present at byte " + std::to_string(item.offset));
      facts["end_mark"] = item.offset;
      // For this kind item.length is the number of bytes behind the end mark. With 5 records of 12
      // bytes, each framed to 14, the end mark stands at byte 71 and the finding is put at byte
      // 72.
      if (item.length > 0) {
        found.trailing = true;
        report.finding("after_end_mark", 0, item.offset + 1,
                       "after the end mark: " + std::to_string(item.length) +
                           " more bytes, which the programs never read");
      }
      break;
    // Sets no flag of its own; the test after the switch reports the file as one without records.
    case Frame::empty_file:
      report.info("file mark: none: the file is empty");
      report.info(records);
      report.info("end mark: none needed in an empty file");
      break;
    case Frame::no_end_mark:
      found.incomplete = true;
      report.info(records);
      report.finding("no_end_mark", 0, item.offset,
                     "end mark: missing: the file ends at byte " + std::to_string(item.offset) +
                         " after record " + std::to_string(item.number) +
                         "; the run that wrote it did not close it (killed?), so the file may be "
                         "cut off");
      break;
    case Frame::cut_in_record:
      found.incomplete = true;
      report.finding("cut_off", hit, item.offset,
                     "cut off after " + std::to_string(item.length) + " of its data bytes");
      report.info(records + " whole");
      report.info("end mark: missing: the file ends inside record " + std::to_string(hit) +
                  "; the run that wrote it did not close it (killed?)");
      break;
    // The finding is placed at item.offset, while item.fault_at, the byte that broke the record,
    // is named in the message. The two corrupt cases below do the same.
    case Frame::end_in_record:
      found.incomplete = true;
      report.finding("cut_off", hit, item.offset,
                     "cut off: the end mark at byte " + std::to_string(item.fault_at) +
                         " stands inside a continued record");
      report.info(records + " whole");
      report.info("end mark: only inside record " + std::to_string(hit));
      break;
    case Frame::not_record_file:
      found.not_vmt_file = true;
      report.finding("not_vmt_file", 0, 0,
                     "file mark: missing: the first byte is " + hex_byte(item.found) +
                         ", not 0x4B: not a VMT record file");
      break;
    case Frame::bad_length_byte:
      found.corrupt = true;
      report.finding("corrupt", hit, item.offset,
                     "corrupt: length byte " + hex_byte(item.found) + " at byte " +
                         std::to_string(item.fault_at) + " is not a valid length");
      report.info(records + " before the corrupt one");
      report.info("end mark: not reached (the scan stops at the corrupt record)");
      break;
    case Frame::length_mismatch:
      found.corrupt = true;
      report.finding("corrupt", hit, item.offset,
                     "corrupt: length byte " + hex_byte(item.lead) + " before the data, " +
                         hex_byte(item.found) + " after it at byte " +
                         std::to_string(item.fault_at));
      report.info(records + " before the corrupt one");
      report.info("end mark: not reached (the scan stops at the corrupt record)");
      break;
    case Frame::read_failed:
      found.read_error = true;
      report.finding("read_error", 0, item.offset,
                     "read error after byte " + std::to_string(item.offset) + ": " + file.error());
      report.info(records + " before the error");
      break;
  }
  // A VMT file without a single record is no inventory.
  const bool readable = !found.not_vmt_file && !found.corrupt && !found.read_error;
  // Skipped where a worse cause already explains the missing records. A file cut off inside its
  // first record does get both findings: cut_off for record 1 and no_records.
  if (readable && item.number == 0) {
    found.no_records = true;
    report.finding("no_records", 0, kNoByte, "no records: the file holds no record");
  }
}

// Joins the problems with commas, those of the whole file first: "no end mark (incomplete), 1
// record of a wrong length, 3 records out of range". run_check() takes a file as clean when this
// text equals that of an empty Findings, so a new field in Findings must be added here too, or it
// would not change the exit status.
std::string verdict(const Findings& f) {
  std::string problems;
  auto add = [&](const std::string& p) { problems += (problems.empty() ? "" : ", ") + p; };
  if (f.not_vmt_file) add("not a VMT record file");
  if (f.read_error) add("read error");
  if (f.corrupt) add("corrupt record");
  if (f.no_records) add("no records");
  if (f.incomplete) add("no end mark (incomplete)");
  if (f.trailing) add("bytes after the end mark");
  auto records = [](std::uint64_t n) {
    return std::to_string(n) + (n == 1 ? " record" : " records");
  };
  if (f.wrong_length > 0) add(records(f.wrong_length) + " of a wrong length");
  if (f.out_of_range > 0) add(records(f.out_of_range) + " out of range");
  return problems.empty() ? "complete, every record in range" : problems;
}

}  // namespace

// Picks the region, opens the file, scans it to its end and writes the report as it goes. A region
// with problems or a file that can't be opened ends the command with 1 before any report is begun.
int run_check(const Options& options) {
  ChosenRegion chosen;
  if (!choose_region(options, chosen)) return 1;
  const region::Region& region = chosen.tables;
  InputFile file;
  std::string why;
  if (!file.open(options.input, why)) {
    complain(options.input + ": cannot open: " + why);
    return 1;
  }
  OutputFile out;
  out.open("", why);
  Report report(out, options.format, options.input);
  FrameScanner scanner(file);
  Findings found;
  nlohmann::json facts;
  // Assumed until the first item from scanner.next() shows otherwise.
  facts["file_mark"] = "present";
  // The class code of the records before, taken apart.
  std::int16_t last_codes = 0;
  // Looked up for code 0 at the start, so that `code` belongs to last_codes from the first record
  // on. The two must change together: a run of records with the same PCODES then needs a single
  // lookup.
  CodeEntry code = code_entry(last_codes, region);
  bool first = true;
  for (;;) {
    // Taken before each_plain() moves the scanner on. Its index i starts at 0 for each batch, so
    // with 100 records before, the first of the batch is record 101.
    const std::uint64_t before = scanner.records();
    // As long as each_plain() gets through some records the loop comes back to it. When it handles
    // none, next() takes a single item: a record in another form, or the end of the scan.
    if (scanner.each_plain([&](const unsigned char* data, std::size_t i) {
          const VmtRecord r = record_from_bytes(data);
          if (r.pcodes != last_codes) {
            last_codes = r.pcodes;
            code = code_entry(r.pcodes, region);
          }
          // The usual record is in range on every count: nothing more.
          if ((code.faults | cell_entry(r.pgrid).faults) == 0 && !odd_speed(r.psped) &&
              !odd_hour(r.ph))
            return;
          // A record that gets here is only suspected. check_fields() decodes it in full and
          // reports it only if range_faults() finds something.
          check_bytes(report, before + i + 1, data, found, region);
        }) > 0)
      continue;
    const FrameItem& item = scanner.next();
    // The file mark is judged once, from the first item next() gives. A read error at byte 0
    // leaves it unknown, hence the null.
    if (first) {
      if (item.kind == Frame::empty_file)
        facts["file_mark"] = "none";
      else if (item.kind == Frame::not_record_file)
        facts["file_mark"] = "missing";
      else if (item.kind == Frame::read_failed && item.offset == 0)
        facts["file_mark"] = nullptr;
      else
        report.info("file mark: present (0x4B)");
    }
    first = false;
    if (item.kind != Frame::record) {
      ending(report, item, file, found, facts);
      break;
    }
    // These records go through the length test as well, which the plain ones above do not.
    check_record(report, item, found, region);
  }
  const std::string result = verdict(found);
  const bool clean = result == verdict(Findings{});
  facts["wrong_length_records"] = found.wrong_length;
  facts["out_of_range_records"] = found.out_of_range;
  report.finish(facts, result, clean);
  // Called after the report is complete. A write error gives exit status 1 even for a clean file,
  // since the reader may not have the whole report.
  if (!out.finish(why)) {
    complain("standard output: cannot write: " + why);
    return 1;
  }
  return clean ? 0 : 1;
}

}  // namespace vmtfile
