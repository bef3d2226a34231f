// One pass over the VMT file for the converting sub-commands: every record
// decoded as emisinv decodes it; a file the programs could not read ends
// the pass with a one-line message.
#pragma once

#include <cstdint>
#include <string>

#include "vmtrecord/vmt_record.h"

namespace vmtfile {

class RecordVisitor {
 public:
  virtual ~RecordVisitor() = default;
  // The record number from 1, the record as stored and as decoded.
  virtual void record(std::uint64_t number, const vmtrecord::VmtRecord& stored,
                      const vmtrecord::VmtFields& fields) = 0;
};

// Visits every record of the file at `path`. Returns 0, or 1 after a message
// on standard error naming the file (missing, unreadable, not a VMT file,
// corrupt, or holding a record too short for a VMT record). A file without
// its end mark is read to its cut, as the programs read it, with a warning.
int read_vmt_file(const std::string& path, RecordVisitor& visitor);

// A byte as 0x and two hex digits.
std::string hex_byte(unsigned b);

// Writes "vmtfile: " and the text as one line on standard error.
void complain(const std::string& text);

class Output;
// The output of a command (an empty path is standard output): refuses the
// input file itself and a file that cannot be created, with one line each.
bool open_output(Output& out, const std::string& input, const std::string& path);
// Writes the output out; when that fails, one line, and a partial file is
// removed.
bool finish_output(Output& out, const std::string& path);

}  // namespace vmtfile
