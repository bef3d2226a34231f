/*
 * Opens a VMT file, hands out its records and turns each way the reading can stop into one line on
 * standard error; it also guards the opening and closing of outputs. next_framed() takes over when
 * the scanner has no plain record ready and sorts the outcome into a record, an ending or a
 * failure. Endings set ended_ and failures set failed_, and either one stops later calls. An
 * output is opened after its inputs, because it is compared with their identities.
 */
#include "vmt_reader.h"

#include <sys/stat.h>

#include <cstdio>

namespace vmtfile {

namespace {

// On a fault item.number counts the whole records before it, so after 3 good records the damaged
// one is record 4.
std::string at_record(const FrameItem& item) {
  return "record " + std::to_string(item.number + 1) + " at byte " + std::to_string(item.offset);
}

}  // namespace

// The mask keeps the low eight bits, so the text is always four characters and fits the buffer.
std::string hex_byte(unsigned b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b & 0xFFu);
  return text;
}

void complain(const std::string& text) { std::fprintf(stderr, "vmtfile: %s\n", text.c_str()); }

bool VmtReader::open(const std::string& path) {
  path_ = path;
  // Failure is assumed until the end, so every early return leaves failed() true.
  failed_ = true;
  // A pipe read as one input cannot be read again as the other: the two
  // would share (or wait for) one stream of bytes.
  static FileIdentity streams[2];
  static int stream_count = 0;
  const FileIdentity named = identity_of(path);
  // Checked before the open, since opening a named pipe for reading can block until a writer
  // appears.
  for (int i = 0; i < stream_count; ++i) {
    if (!(named == streams[i])) continue;
    complain(path +
             ": not a regular file but a pipe, already read as the other input; it can "
             "be read only once");
    return false;
  }
  std::string why;
  if (!file_.open(path, why)) {
    complain(path + ": cannot open: " + why);
    return false;
  }
  const mode_t type = identity().type;
  // Only pipes and sockets are remembered, for the life of the process; one regular file may serve
  // as both inputs.
  if ((type == S_IFIFO || type == S_IFSOCK) && stream_count < 2)
    streams[stream_count++] = identity();
  failed_ = false;
  return true;
}

bool VmtReader::next_framed(VmtRecord& record) {
  // The ending is told once, however often the reader is asked again.
  if (failed_ || ended_) return false;
  const FrameItem& item = scanner_.next();
  const std::string& path = path_;
  switch (item.kind) {
    case Frame::record:
      // A longer record is accepted and only its first 12 bytes are used; a shorter one ends the
      // reading as a failure.
      if (item.head_length < kHeadBytes) {
        complain(path + ": record " + std::to_string(item.number) + " at byte " +
                 std::to_string(item.offset) + " holds " + std::to_string(item.length) +
                 " bytes, fewer than a VMT record's 12");
        break;
      }
      record = record_from_bytes(item.head);
      return true;
    case Frame::end_mark:
      ended_ = true;
      if (item.length > 0)
        complain("warning: " + path + ": " + std::to_string(item.length) +
                 " bytes after the end mark ignored");
      return false;
    case Frame::empty_file:
      ended_ = true;
      return false;
    // A cut file is an ending, not a failure: failed_ stays false and the records already handed
    // out stand.
    case Frame::no_end_mark:
    case Frame::cut_in_record:
    case Frame::end_in_record:
      ended_ = true;
      complain("warning: " + path + ": " + describe(item.kind) +
               "; the run that wrote it did not finish; " + std::to_string(item.number) +
               " whole records read");
      return false;
    case Frame::not_record_file:
      complain(path + ": not a VMT record file (first byte " + hex_byte(item.found) +
               ", not the file mark 0x4B)");
      break;
    case Frame::bad_length_byte:
      complain(path + ": corrupt " + at_record(item) + ": length byte " + hex_byte(item.found) +
               " is not a valid length");
      break;
    case Frame::length_mismatch:
      complain(path + ": corrupt " + at_record(item) + ": length byte " + hex_byte(item.lead) +
               " before the data, " + hex_byte(item.found) + " after it");
      break;
    case Frame::read_failed:
      complain(path + ": cannot read: " + file_.error());
      break;
  }
  // Reached only by the cases that break out of the switch. The test at the top then turns later
  // calls away, so the message is not repeated.
  failed_ = true;
  return false;
}

namespace {

// True, after a line, when the output is one of the inputs.
bool output_is_input(const std::string& path, const VmtReader& input, const VmtReader* second) {
  // Standard output is compared too, because a shell can have redirected it to the input file.
  const FileIdentity target = path.empty() ? standard_output_identity() : identity_of(path);
  // Written to, a device such as /dev/null (also what a closed standard
  // output gets) takes nothing away from the input.
  for (const VmtReader* in : {&input, second}) {
    if (in == nullptr || target.type == S_IFCHR || !(target == in->identity())) continue;
    complain((path.empty() ? std::string("standard output") : path) + ": is the input file " +
             in->path() + "; choose another output");
    return true;
  }
  return false;
}

template <typename Output>
bool open_checked(Output& out, const std::string& path, const VmtReader& input,
                  const VmtReader* second) {
  // This test comes before out.open(), so an output that is also an input is refused before the
  // output is touched.
  if (output_is_input(path, input, second)) return false;
  std::string why;
  if (out.open(path, why)) return true;
  complain(path + ": cannot create: " + why);
  return false;
}

template <typename Output>
bool finish_checked(Output& out) {
  std::string why;
  // place() runs only after finish() succeeds, and `why` then tells of whichever step failed.
  if (out.finish(why) && out.place(why)) return true;
  complain((out.target().empty() ? std::string("standard output") : out.target()) +
           ": cannot write: " + why);
  return false;
}

}  // namespace

bool open_output(OutputFile& out, const std::string& path, const VmtReader& input,
                 const VmtReader* second) {
  return open_checked(out, path, input, second);
}

bool open_output(OverlappedOutput& out, const std::string& path, const VmtReader& input) {
  return open_checked(out, path, input, nullptr);
}

bool finish_output(OutputFile& out) { return finish_checked(out); }

bool finish_output(OverlappedOutput& out) { return finish_checked(out); }

}  // namespace vmtfile
