#include "emisinv/dialogue.h"

namespace emisinv {
namespace {

const recio::RecordLayout kVmtPrompt("'&Please enter the VMT filename:'");
const recio::RecordLayout kListingPrompt("'&Please enter the Printed Output filename:'");
const recio::RecordLayout kReply("A50");
const recio::RecordLayout kInvalidName("' Invalid filename, please try again.',/,' '");

TypedName ask(const recio::RecordLayout& prompt) {
  for (;;) {
    recio::write(recio::console(), prompt);
    TypedName name;
    name.fill(' ');
    if (recio::read(recio::console(), kReply, name) == recio::Status::end_of_file)
      recio::stop();
    if (!is_blank(name)) return name;
    recio::write(recio::console(), kInvalidName);
  }
}

std::string_view view(const TypedName& name) { return {name.data(), name.size()}; }

}  // namespace

bool is_blank(const TypedName& name) {
  for (char c : name)
    if (c != ' ') return false;
  return true;
}

FileNames ask_file_names() {
  FileNames names;
  names.vmt = ask(kVmtPrompt);
  names.listing = ask(kListingPrompt);
  return names;
}

Files open_files(const FileNames& names) {
  Files files;
  files.vmt = &recio::open_records(view(names.vmt), recio::OpenMode::existing);
  files.seasonal = &recio::open_text(kSeasonalFile, recio::OpenMode::existing);
  for (int area = 1; area <= kAreas; ++area)
    files.factors[area] = &recio::open_text(kAreaFile[area], recio::OpenMode::existing);
  files.listing = &recio::open_text(view(names.listing), recio::OpenMode::existing_or_new);
  return files;
}

}  // namespace emisinv
