/*
 * Runs one pass over a VMT record file: a frame scanner splits it, each whole record goes decoded
 * to the visitor, and the way the file ends or breaks decides the result. Faults go out as one
 * line on standard error through complain, which the output helpers share. Records are handed on
 * as they are found, so a visitor may have seen many of them before the pass returns 1.
 */
#include "record_pass.h"

#include <cstdio>

#include "file_io.h"
#include "frame_scan.h"
#include "vmt_values.h"

namespace vmtfile {

namespace {

// The item's number counts the whole records before the damaged one, so after 4 whole records this
// names record 5.
std::string at_record(const FrameItem& item) {
  return "record " + std::to_string(item.number + 1) + " at byte " + std::to_string(item.offset);
}

}  // namespace

std::string hex_byte(unsigned b) {
  // The mask holds the value to two digits, so with its terminator the text takes 5 of the 8
  // bytes.
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b & 0xFFu);
  return text;
}

void complain(const std::string& text) { std::fprintf(stderr, "vmtfile: %s\n", text.c_str()); }

bool open_output(Output& out, const std::string& input, const std::string& path) {
  if (same_file(input, path)) {
    complain(path + ": is the input file; choose another output");
    return false;
  }
  std::string why;
  if (out.open(path, why)) return true;
  complain(path + ": cannot create: " + why);
  return false;
}

bool finish_output(Output& out, const std::string& path) {
  std::string why;
  if (out.finish(why)) return true;
  complain((path.empty() ? std::string("standard output") : path) + ": cannot write: " + why);
  out.discard();
  return false;
}

int read_vmt_file(const std::string& path, RecordVisitor& visitor) {
  std::string why;
  InputFile file;
  if (!file.open(path, why)) {
    complain(path + ": cannot open: " + why);
    return 1;
  }
  FrameScanner scanner(file);
  for (;;) {
    const FrameItem& item = scanner.next();
    switch (item.kind) {
      case Frame::record:
        // Tested before the head is decoded, which needs all of the head bytes. A longer record
        // passes, and only its head is decoded.
        if (item.head_length < kHeadBytes) {
          complain(path + ": record " + std::to_string(item.number) + " at byte " +
                   std::to_string(item.offset) + " holds " + std::to_string(item.length) +
                   " bytes, fewer than a VMT record's 12");
          return 1;
        }
        {
          const vmtrecord::VmtRecord stored = record_from_bytes(item.head);
          visitor.record(item.number, stored, vmtrecord::decode(stored));
        }
        continue;
      case Frame::end_mark:
        if (item.length > 0)
          complain("warning: " + path + ": " + std::to_string(item.length) +
                   " bytes after the end mark ignored");
        return 0;
      case Frame::empty_file:
        return 0;
      case Frame::no_end_mark:
      case Frame::cut_in_record:
      case Frame::end_in_record:
        // A cut file still returns 0: the records before the cut have been visited, and the number
        // is their count, without the 1 that at_record adds.
        complain("warning: " + path + ": " + describe(item.kind) +
                 "; the run that wrote it did not finish; " + std::to_string(item.number) +
                 " whole records read");
        return 0;
      case Frame::not_record_file:
        complain(path + ": not a VMT record file (first byte " + hex_byte(item.found) +
                 ", not the file mark 0x4B)");
        return 1;
      case Frame::bad_length_byte:
        complain(path + ": corrupt " + at_record(item) + ": length byte " + hex_byte(item.found) +
                 " is not a valid length");
        return 1;
      case Frame::length_mismatch:
        complain(path + ": corrupt " + at_record(item) + ": length byte " + hex_byte(item.lead) +
                 " before the data, " + hex_byte(item.found) + " after it");
        return 1;
      case Frame::read_failed:
        complain(path + ": cannot read: " + file.error());
        return 1;
    }
  }
}

}  // namespace vmtfile
