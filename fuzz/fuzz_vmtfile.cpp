// vmtfile's check, summary, csv and diff over arbitrary VMT files, through
// the command functions in this process. The input is file A, then a line
// "%%" and file B; without B, diff compares A with a copy of itself. One
// input in eight that starts with the file mark has some 128 KiB of usual
// records put before its own (both files alike), so that its bytes cross
// the end of the reading buffer.
// Afterwards:
// - no input file has changed;
// - the commands agree: check gives one verdict as text and as JSON, csv
//   and summary read the same file the same way (both done or both
//   failed), a clean check means both are done, and a failed command
//   leaves no output behind;
// - summary gives the same bytes when run twice, and diff finds A the same
//   as a copy of A;
// - the records vmtfile reads are the ones the programs' record reader
//   reads, whenever both read the whole file.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "recio/recio.h"
#include "vmtfile/commands.h"
#include "vmtfile/vmt_reader.h"
#include "vmtrecord/vmt_record.h"

namespace {

[[noreturn]] void fault(const char* what) { fuzz::fail("fuzz_vmtfile", what); }

vmtfile::Options options_for(const std::string& input, const std::string& output,
                             vmtfile::Format format) {
  vmtfile::Options o;
  o.input = input;
  o.output = output;
  o.format = format;
  return o;
}

// A command's output, by name in the scratch directory: removed before the
// command runs, so that what is there afterwards is what it left.
std::string fresh_output(const char* name) {
  fuzz::remove_file(name);
  return fuzz::scratch_path(name);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Nothing in the scratch directory but the inputs and the outputs named:
// no temporary file of an output left behind.
void only_these(std::initializer_list<std::string_view> names) {
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(fuzz::scratch_path("")))) {
    if (std::find(names.begin(), names.end(), entry.path().filename().string()) == names.end())
      fault("a file was left in the scratch directory");
  }
}

bool same_record(const vmtrecord::VmtRecord& a, const vmtrecord::VmtRecord& b) {
  return a.pgrid == b.pgrid && a.pcodes == b.pcodes && a.pvmt == b.pvmt && a.psped == b.psped &&
         a.ph == b.ph;
}

// The records as vmtfile reads them; false when the reader failed.
bool read_by_vmtfile(const std::string& path, std::vector<vmtrecord::VmtRecord>& records) {
  vmtfile::VmtReader reader;
  if (!reader.open(path)) return false;
  return reader.each([&records](const vmtrecord::VmtRecord& r) { records.push_back(r); });
}

// The records as the programs read them; false when the read ended the
// program (a fatal error report).
bool read_by_recio(const std::string& path, std::vector<vmtrecord::VmtRecord>& records) {
  return fuzz::run([&] {
           recio::RecordFile& file = *recio::open_records(path, recio::OpenMode::existing);
           vmtrecord::VmtRecord r;
           while (vmtrecord::read(file, r) == recio::Status::ok) records.push_back(r);
         }) == -1;
}

void check_agreement(const std::string& path) {
  std::vector<vmtrecord::VmtRecord> ours, programs;
  if (!read_by_vmtfile(path, ours) || !read_by_recio(path, programs)) return;
  if (ours.size() != programs.size()) fault("vmtfile and recio read a different number of records");
  for (std::size_t i = 0; i < ours.size(); ++i)
    if (!same_record(ours[i], programs[i])) fault("vmtfile and recio read different records");
}

// Usual records before the bytes of a file that starts with the file mark,
// ending 3 bytes before the first buffer's end: the file's own records
// cross it.
std::string after_a_buffer(std::string_view bytes) {
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != vmtfile::kFileMark)
    return std::string(bytes);
  constexpr std::size_t kFiller = (vmtfile::FrameScanner::kBufferBytes - 1) / vmtfile::kPlainBytes;
  // An in-range record: cell 1 12, Mercer (county 6 of state 2), freeway.
  constexpr unsigned char kRecord[vmtfile::kPlainBytes] = {12, 0x70, 0,    0x43, 0x18, 0x88, 0x13,
                                                           0,  0,    0xB8, 0x0B, 1,    0,    12};
  std::string padded(1, static_cast<char>(vmtfile::kFileMark));
  padded.reserve(1 + kFiller * sizeof kRecord + bytes.size());
  for (std::size_t i = 0; i < kFiller; ++i)
    padded.append(reinterpret_cast<const char*>(kRecord), sizeof kRecord);
  padded.append(bytes.substr(1));
  return padded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vmtfile::Format;
  const auto parts = fuzz::split(data, size, 2);
  const bool padded = size % 8 == 7;
  const std::string a_bytes = padded ? after_a_buffer(parts[0]) : std::string(parts[0]);
  const std::string b_bytes = parts[1].empty() ? a_bytes
                              : padded         ? after_a_buffer(parts[1])
                                               : std::string(parts[1]);
  const std::string a = fuzz::put_file("a.vmt", a_bytes);
  const std::string b = fuzz::put_file("b.vmt", b_bytes);
  const std::string a_copy = fuzz::put_file("a-copy.vmt", a_bytes);
  const unsigned pick = static_cast<unsigned>(size);

  const int checked = vmtfile::run_check(options_for(a, "", Format::text));
  if (vmtfile::run_check(options_for(a, "", Format::json)) != checked)
    fault("check as text and as JSON disagree");

  const std::string csv_out = fresh_output("records.csv");
  const int csv = vmtfile::run_csv(options_for(a, csv_out, Format::csv));
  if (csv != 0 && exists(csv_out)) fault("a failed csv left its output");

  const Format summary_format = pick % 3 == 0   ? Format::text
                                : pick % 3 == 1 ? Format::csv
                                                : Format::json;
  const std::string first_out = fresh_output("summary.1");
  const std::string second_out = fresh_output("summary.2");
  const int summary = vmtfile::run_summary(options_for(a, first_out, summary_format));
  const int again = vmtfile::run_summary(options_for(a, second_out, summary_format));
  if (summary != again) fault("summary of the same file ended differently the second time");
  if (fuzz::file_content(first_out) != fuzz::file_content(second_out))
    fault("summary of the same file wrote different bytes the second time");
  if (summary != 0 && exists(first_out)) fault("a failed summary left its output");

  if (csv != summary) fault("csv and summary disagree on whether the file can be read");
  if (checked == 0 && summary != 0) fault("a clean check, but the file cannot be summarised");

  vmtfile::Options diff =
      options_for(a, fresh_output("diff.out"), pick % 2 == 0 ? Format::text : Format::csv);
  diff.second = b;
  const int differ = vmtfile::run_diff(diff);
  if (differ < 0 || differ > 2) fault("diff gave a status outside 0-2");
  if (differ == 2 && exists(diff.output)) fault("a failed diff left its output");
  if (a_bytes == b_bytes && differ == 1) fault("diff found a file different from its copy");
  diff.second = a_copy;
  diff.output = fresh_output("diff.self");
  const int self = vmtfile::run_diff(diff);
  if (self != (summary == 0 ? 0 : 2)) fault("diff of a file and its copy");

  check_agreement(a);
  only_these({"a.vmt", "b.vmt", "a-copy.vmt", "records.csv", "summary.1", "summary.2", "diff.out",
              "diff.self"});

  if (fuzz::file_content(a) != a_bytes || fuzz::file_content(b) != b_bytes ||
      fuzz::file_content(a_copy) != a_bytes)
    fault("an input file was changed");
  return 0;
}
