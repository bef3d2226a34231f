/*
 * Asks on the console for the VMT file and the printed output file, then opens those two and the
 * fixed inputs. Each prompt repeats until its reply passes, and the VMT name comes first because
 * the second prompt compares its reply with it. The tests look at files on disk, so ask_file_names
 * has to finish before open_files creates or replaces the printed output.
 */
#include "emisinv/dialogue.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "emisinv/input_layouts.h"

namespace emisinv {

const recio::RecordLayout kReply("A50");

namespace {

const recio::RecordLayout kVmtPrompt("'&Please enter the VMT filename:'");
const recio::RecordLayout kListingPrompt("'&Please enter the Printed Output filename:'");
const recio::RecordLayout kInvalidName("' Invalid filename, please try again.',/,' '");
const recio::RecordLayout kNamesAnInput(
    "' Printed Output filename names an input file, please try again.',/,' '");
const recio::RecordLayout kNamesAVmtFile(
    "' Printed Output filename names a VMT file, please try again.',/,' '");

std::string_view view(const TypedName& name) { return {name.data(), name.size()}; }

// Compares the files themselves, not the spelling, so a link or another path to the same file
// still matches. An error counts as different, and so does a name with no file behind it yet.
bool same_file(std::string_view a, std::string_view b) {
  std::error_code ec;
  return std::filesystem::equivalent(std::filesystem::path(recio::file_name(a)),
                                     std::filesystem::path(recio::file_name(b)), ec) &&
         !ec;
}

// The printed output file is cut at its first write: it must not be one of
// the files the run reads.
bool names_an_input(const TypedName& listing, const TypedName& vmt, const region::Region& r) {
  if (same_file(view(listing), view(vmt))) return true;
  if (same_file(view(listing), kSeasonalFile)) return true;
  if (same_file(view(listing), "REGION")) return true;
  for (int area = 1; area <= r.areas; ++area)
    if (same_file(view(listing), r.area_file[area].view())) return true;
  return false;
}

// A regular file only: a named pipe or a device is written as it comes and
// is never a report to keep. A file that cannot be read is left to the
// open to report.
bool names_a_record_file(const TypedName& listing) {
  const std::filesystem::path path(recio::file_name(view(listing)));
  std::error_code ec;
  // Tested before the open below, since opening a named pipe to read could wait for a writer. A
  // name with no file yet leaves here as well.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream file(path, std::ios::binary);
  unsigned char head[kRecordFileHead];
  file.read(reinterpret_cast<char*>(head), sizeof head);
  // gcount keeps the span to the bytes really read, as the rest of head is uninitialised. A failed
  // open gives 0 bytes, which holds_record_file turns down.
  return holds_record_file(std::span(head, static_cast<std::size_t>(file.gcount())));
}

// A null vmt marks the first prompt, where the reply is tested for blanks alone.
TypedName ask(const recio::RecordLayout& prompt, const TypedName* vmt, const region::Region& r) {
  for (;;) {
    recio::write(recio::console(), prompt);
    TypedName name;
    name.fill(' ');
    if (recio::read(recio::console(), kReply, name) == recio::Status::end_of_file) recio::stop();
    // The first test that hits picks the message, and a blank name never reaches the file tests.
    if (is_blank(name))
      recio::write(recio::console(), kInvalidName);
    else if (vmt && names_an_input(name, *vmt, r))
      recio::write(recio::console(), kNamesAnInput);
    else if (vmt && names_a_record_file(name))
      recio::write(recio::console(), kNamesAVmtFile);
    else
      return name;
  }
}

}  // namespace

bool is_blank(const TypedName& name) {
  for (char c : name)
    if (c != ' ') return false;
  return true;
}

bool holds_record_file(std::span<const unsigned char> head) {
  using recio::RecordFile;
  if (head.size() < 2 || head[0] != RecordFile::kFileMark) return false;
  const unsigned char length = head[1];
  if (length == RecordFile::kEndMark) return true;
  if (length > RecordFile::kContinued) return false;
  const std::size_t data = length == RecordFile::kContinued ? RecordFile::kSegment : length;
  // A length byte of 5 has its twin at head[7], so 8 bytes are needed; a continued segment of 128
  // has it at head[130], the last of the kRecordFileHead bytes.
  return head.size() >= 2 + data + 1 && head[2 + data] == length;
}

FileNames ask_file_names(const region::Region& r) {
  FileNames names;
  names.vmt = ask(kVmtPrompt, nullptr, r);
  names.listing = ask(kListingPrompt, &names.vmt, r);
  return names;
}

Files open_files(const FileNames& names, const region::Region& r) {
  Files files;
  files.vmt = recio::open_records(view(names.vmt), recio::OpenMode::existing);
  files.seasonal = recio::open_text(kSeasonalFile, recio::OpenMode::existing);
  for (int area = 1; area <= r.areas; ++area)
    files.factors[area] = &*recio::open_text(r.area_file[area].view(), recio::OpenMode::existing);
  files.listing = recio::open_text(view(names.listing), recio::OpenMode::existing_or_new);
  return files;
}

}  // namespace emisinv
