// The layout reader over arbitrary bytes: the bytes after a short op
// program are a text file, read record by record under the input layouts of
// both programs, with steps back mixed in.
#include <array>
#include <cstdint>
#include <cstdlib>

#include "emisinv/input_layouts.h"
#include "fuzz_support.h"
#include "netinv/input_layouts.h"
#include "recio/recio.h"

namespace {

using recio::RecordLayout;
using recio::Status;
using recio::TextFile;
using recio::TextWord;

// Every layout under which the programs read a file, and three more shapes
// of the same records (a node card without T, a title as text words, a
// title re-read as numbers).
const RecordLayout& kLink = netinv::kLinkRecord;
const RecordLayout& kNodeCard = netinv::kNodeCard;
const RecordLayout kNodeCardPlain("A1,I5,1X,F10.0,1X,F10.0");
const RecordLayout& kColumnOne = netinv::kColumnOne;
const RecordLayout& kVehfact = netinv::kVehfactRecord;
const RecordLayout& kOffnet = netinv::kOffnetRecord;
const RecordLayout& kHourpct = netinv::kHourRecord;
const RecordLayout& kZfact = netinv::kZfactRecord;
const RecordLayout& kSeasonal = emisinv::kSeasonalRecord;
const RecordLayout& kEmissionFactor = emisinv::kDataRecord;
const RecordLayout kTitle("20A4");
const RecordLayout kTitleAndNumbers("20A4,T1,I1,1X,I1,1X,24F6.0");
const RecordLayout& kTitleText = emisinv::kTitleRecord;
const RecordLayout& kSkip = emisinv::kSkipRecord;
constexpr int kLayouts = 14;

// One read under layout `which`; the items are those the programs pass.
Status read_one(TextFile& file, int which) {
  std::int16_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
  std::int32_t i = 0, j = 0;
  float x = 0, y = 0, z = 0, w = 0;
  TextWord word;
  std::array<TextWord, 20> title;
  std::array<float, 24> hours{};
  std::array<char, 80> text{};
  switch (which) {
    case 0:
      return recio::read(file, kLink, a, b, c, x, y, d, e, f, z, w);
    case 1:
      return recio::read(file, kNodeCard, word, i, x, y);
    case 2:
      return recio::read(file, kNodeCardPlain, word, i, x, y);
    case 3:
      return recio::read(file, kColumnOne, word);
    case 4:
      return recio::read(file, kVehfact, i, j, x, y);
    case 5:
      return recio::read(file, kOffnet, i, x);
    case 6: {
      recio::Reader in(file, kHourpct);  // the items one at a time, as netinv gives them
      in(i)(j);
      for (float& h : hours) in(h);
      return in.finish();
    }
    case 7:
      return recio::read(file, kZfact, i, x);
    case 8:
      return recio::read(file, kSeasonal, i, x, y, z);
    case 9:
      return recio::read(file, kEmissionFactor, i, x, y, z);
    case 10:
      return recio::read(file, kTitle, title);
    case 11:
      return recio::read(file, kTitleAndNumbers, title, i, j, hours);
    case 12:
      return recio::read(file, kTitleText, text);
    default:
      return recio::read(file, kSkip);
  }
}

}  // namespace

// Input: 4 op bytes, then the file. Op byte: layout = low nibble (mod the
// number of layouts); bit 4 = step back once before the read, bit 5 = step
// back twice. The ops repeat until the end of the file or the op limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kOps = 4;
  if (size < kOps) return 0;
  const std::string path = fuzz::put_file("cards", fuzz::as_text(data + kOps, size - kOps));
  fuzz::run([&] {
    TextFile& file = *recio::open_text(path, recio::OpenMode::existing);
    for (int n = 0; n < 400; ++n) {
      const std::uint8_t op = data[n % kOps];
      if (op & 0x10) recio::step_back(file);
      if (op & 0x20) {
        recio::step_back(file);
        recio::step_back(file);
      }
      if (read_one(file, (op & 0x0F) % kLayouts) == Status::end_of_file) break;
    }
  });
  // Reading never changes a file.
  if (fuzz::file_content(path) != fuzz::as_text(data + kOps, size - kOps)) std::abort();
  return 0;
}
