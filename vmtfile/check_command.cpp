// vmtfile check: walks the whole file and reports its file mark, its
// records, its end mark, records of a wrong length and values outside the
// ranges emisinv accepts, one line each.
#include <cstdio>
#include <string>

#include "commands.h"
#include "file_io.h"
#include "frame_scan.h"
#include "record_pass.h"
#include "vmt_values.h"

namespace vmtfile {

namespace {

struct Findings {
  std::uint64_t wrong_length = 0;
  std::uint64_t out_of_range = 0;
  bool incomplete = false;  // no end mark: cut off or never closed
  bool no_records = false;  // what a run that stopped before its first record leaves
  bool corrupt = false;
  bool not_vmt_file = false;
  bool trailing = false;
  bool read_error = false;
};

std::string two_decimals(float v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
  return text;
}

std::string at(const FrameItem& item, std::uint64_t number) {
  return "record " + std::to_string(number) + " at byte " + std::to_string(item.offset);
}

void line(Output& out, const std::string& text) {
  out.put(text);
  out.put('\n');
}

void range_lines(Output& out, std::uint64_t number, const vmtrecord::VmtFields& f,
                 unsigned faults) {
  const std::string r = "record " + std::to_string(number) + ": ";
  auto outside = [&](const char* what, int v, const char* range) {
    line(out, r + what + " " + std::to_string(v) + " outside " + range);
  };
  if (faults & bad_county) outside("county", f.county, "1-14");
  if (faults & bad_east) outside("east index", f.east, "1-33");
  if (faults & bad_north) outside("north index", f.north, "1-41");
  if (faults & bad_state) outside("state", f.state, "1-4");
  if (faults & bad_class) outside("functional class", f.fclass, "1-3");
  if (faults & bad_speed) {
    if (f.speed > 55.0f)
      line(out, r + "speed " + two_decimals(f.speed) + " above 55.00");
    else
      line(out,
           r + "speed " + two_decimals(f.speed) + " below 3.00 with VMT " + two_decimals(f.vmt));
  }
  if (faults & bad_hour) outside("hour", f.hour, "1-24");
}

void check_record(Output& out, const FrameItem& item, Findings& found) {
  if (item.length != kHeadBytes) {
    ++found.wrong_length;
    line(out, at(item, item.number) + ": " + std::to_string(item.length) + " bytes, not 12" +
                  (item.length > kHeadBytes ? " (emisinv reads its first 12)"
                                            : " (emisinv stops with a fatal error here)"));
    if (item.length < kHeadBytes) return;
  }
  const vmtrecord::VmtFields f = vmtrecord::decode(record_from_bytes(item.head));
  const unsigned faults = range_faults(f);
  if (faults != 0) {
    ++found.out_of_range;
    range_lines(out, item.number, f, faults);
  }
}

// The lines for the way the scan ended.
void ending_lines(Output& out, const FrameItem& item, const InputFile& file, Findings& found) {
  const std::uint64_t hit = item.number + 1;
  const std::string records = "records: " + std::to_string(item.number);
  switch (item.kind) {
    case Frame::record:
      break;
    case Frame::end_mark:
      found.no_records = item.number == 0;
      line(out, records);
      line(out, "end mark: present at byte " + std::to_string(item.offset));
      if (item.length > 0) {
        found.trailing = true;
        line(out, "after the end mark: " + std::to_string(item.length) +
                      " more bytes, which the programs never read");
      }
      break;
    case Frame::empty_file:
      found.no_records = true;
      line(out, "file mark: none: the file is empty");
      line(out, records);
      line(out, "end mark: none needed in an empty file");
      break;
    case Frame::no_end_mark:
      found.incomplete = true;
      found.no_records = item.number == 0;
      line(out, records);
      line(out,
           "end mark: missing: the file ends at byte " + std::to_string(item.offset) +
               " after record " + std::to_string(item.number) +
               "; the run that wrote it did not close it (killed?), so the file may be cut off");
      break;
    case Frame::cut_in_record:
      found.incomplete = true;
      line(out,
           at(item, hit) + ": cut off after " + std::to_string(item.length) + " of its data bytes");
      line(out, records + " whole");
      line(out, "end mark: missing: the file ends inside record " + std::to_string(hit) +
                    "; the run that wrote it did not close it (killed?)");
      break;
    case Frame::end_in_record:
      found.incomplete = true;
      line(out, at(item, hit) + ": cut off: the end mark at byte " + std::to_string(item.fault_at) +
                    " stands inside a continued record");
      line(out, records + " whole");
      line(out, "end mark: only inside record " + std::to_string(hit));
      break;
    case Frame::not_record_file:
      found.not_vmt_file = true;
      line(out, "file mark: missing: the first byte is " + hex_byte(item.found) +
                    ", not 0x4B: not a VMT record file");
      break;
    case Frame::bad_length_byte:
      found.corrupt = true;
      line(out, at(item, hit) + ": corrupt: length byte " + hex_byte(item.found) + " at byte " +
                    std::to_string(item.fault_at) + " is not a valid length");
      line(out, records + " before the corrupt one");
      line(out, "end mark: not reached (the scan stops at the corrupt record)");
      break;
    case Frame::length_mismatch:
      found.corrupt = true;
      line(out, at(item, hit) + ": corrupt: length byte " + hex_byte(item.lead) +
                    " before the data, " + hex_byte(item.found) + " after it at byte " +
                    std::to_string(item.fault_at));
      line(out, records + " before the corrupt one");
      line(out, "end mark: not reached (the scan stops at the corrupt record)");
      break;
    case Frame::read_failed:
      found.read_error = true;
      line(out, "read error after byte " + std::to_string(item.offset) + ": " + file.error());
      line(out, records + " before the error");
      break;
  }
}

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
  return problems.empty() ? "result: complete, every record in range" : "result: " + problems;
}

}  // namespace

int run_check(const Options& options) {
  InputFile file;
  std::string why;
  if (!file.open(options.input, why)) {
    complain(options.input + ": cannot open: " + why);
    return 1;
  }
  Output out;
  out.open("", why);
  line(out, "file: " + options.input);
  FrameScanner scanner(file);
  Findings found;
  bool first = true;
  for (;;) {
    const FrameItem& item = scanner.next();
    if (first && item.kind != Frame::empty_file && item.kind != Frame::not_record_file &&
        !(item.kind == Frame::read_failed && item.offset == 0))
      line(out, "file mark: present (0x4B)");
    first = false;
    if (item.kind != Frame::record) {
      ending_lines(out, item, file, found);
      break;
    }
    check_record(out, item, found);
  }
  const std::string result = verdict(found);
  line(out, result);
  if (!out.finish(why)) {
    complain("standard output: cannot write: " + why);
    return 1;
  }
  return result == verdict(Findings{}) ? 0 : 1;
}

}  // namespace vmtfile
