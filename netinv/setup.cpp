#include "netinv/setup.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "netinv/input_layouts.h"
#include "recio/console.h"
#include "recio/layout.h"
#include "recio/status.h"
#include "recio/transfer.h"

namespace netinv {

const recio::RecordLayout kNameReply("A28");

namespace {

using recio::RecordLayout;

using Name = std::array<char, 28>;

const RecordLayout kCardsPrompt(
    "'&','Please enter the filename of the TRANPLAN',' control cards:',/");
const RecordLayout kOutputPrompt("'&','Please enter the filename for your',' output file:',/");
const RecordLayout kInvalidName("' Invalid filename, please try again.',/,' '");

const RecordLayout kNoCards("' No \"TRNPLN.IN\" or \"trnpln.in\" file present'");
const RecordLayout kOutputExists("' Output File Already Exists -- Must Abort'");
const RecordLayout kOutputIsListing("' Output File Cannot Be INVENT.PRT -- Must Abort'");
const RecordLayout kCardsAreListing("' Control Card File Cannot Be INVENT.PRT -- Must Abort'");
const RecordLayout kNoVehfact("' No \"VEHICLE FACTOR\" file present'");
const RecordLayout kNoOffnet("' No \"OFFNET\" file present'");
const RecordLayout kNoZfact("' No \"ZONAL VMT FACTOR\" file present'");
const RecordLayout kNoHourpct("' No \"HOURLY VMT FACTOR\" file present'");

constexpr std::string_view kListingName = "INVENT.PRT";

bool all_blank(const Name& name) {
  for (char c : name)
    if (c != ' ') return false;
  return true;
}

Name ask_name(const RecordLayout& prompt) {
  for (;;) {
    recio::write(recio::console(), prompt);
    Name name;
    name.fill(' ');
    if (recio::read(recio::console(), kNameReply, name) != recio::Status::ok) recio::stop();
    if (!all_blank(name)) return name;
    recio::write(recio::console(), kInvalidName);
  }
}

// True when `name` is the listing's path: refused before the VMT file is
// created under it.
bool names_listing(std::string_view name) {
  namespace fs = std::filesystem;
  std::error_code e1, e2, e3, e4;
  const fs::path a = fs::weakly_canonical(fs::absolute(fs::path(name), e1), e2);
  const fs::path b = fs::weakly_canonical(fs::absolute(fs::path(kListingName), e3), e4);
  return !e1 && !e2 && !e3 && !e4 && a == b;
}

// A refusal at set-up: nothing can be produced, so the stop fails the run.
[[noreturn]] void refuse(const RecordLayout& message) {
  recio::write(recio::console(), message);
  recio::stop(1);
}

// True when the open file is the file INVENT.PRT leads to (same device and
// inode, whatever the mount, link or letter case that led to it): the
// listing's re-creation would delete it.
template <class File>
bool is_listing(const File& file) {
  const recio::FileId listing = recio::file_id(kListingName);
  return listing.known() && listing == file.id();
}

recio::TextHandle open_input(std::string_view name, const RecordLayout& missing) {
  if (!recio::file_exists(name)) refuse(missing);
  return recio::open_text(name, recio::OpenMode::existing);
}

}  // namespace

RunFiles set_up_files() {
  const Name cards_reply = ask_name(kCardsPrompt);
  const Name output_reply = ask_name(kOutputPrompt);
  const std::string_view cards_name =
      recio::file_name(std::string_view(cards_reply.data(), cards_reply.size()));
  const std::string_view output_name =
      recio::file_name(std::string_view(output_reply.data(), output_reply.size()));

  RunFiles files{};
  files.region = region::look_for_region();
  region::refuse_bad_region(files.region);
  files.cards = open_input(cards_name, kNoCards);
  if (is_listing(*files.cards)) refuse(kCardsAreListing);
  if (recio::file_exists(output_name)) refuse(kOutputExists);
  if (names_listing(output_name)) refuse(kOutputIsListing);
  files.vmt = recio::open_records(output_name, recio::OpenMode::new_file);
  if (recio::file_exists(kListingName)) {
    // Once more just before the old listing goes: the VMT file just created
    // may be it (another path to the run directory, a file system that
    // ignores letter case), or the control cards may have become it.
    if (is_listing(*files.cards)) refuse(kCardsAreListing);
    if (is_listing(*files.vmt)) refuse(kOutputIsListing);
    recio::close(recio::open_text(kListingName, recio::OpenMode::existing),
                 recio::Disposition::remove);
  }
  files.listing = recio::open_text(kListingName, recio::OpenMode::new_file);
  files.vehfact = open_input("VEHFACT", kNoVehfact);
  files.offnet = open_input("OFFNET", kNoOffnet);
  files.zfact = open_input("ZFACT", kNoZfact);
  files.hourpct = open_input("MHOURPCT.FAC", kNoHourpct);
  return files;
}

}  // namespace netinv
