// vmtfile csv: one row per record, RFC 4180 (CRLF line ends; no field ever
// needs quoting, all are numbers). VMT and speed are the stored hundredths.
#include <array>
#include <cstdint>
#include <cstring>

#include "code_lookup.h"
#include "commands.h"
#include "csv_fields.h"
#include "number_text/number_text.h"
#include "vmt_reader.h"

namespace vmtfile {

namespace {

constexpr std::string_view kHeader = "record,east,north,county,state,class,area,vmt,speed,hour\r\n";

using number_text::put_signed;

// Numbers of eleven digits and more: past the first 10^10 - 1 rows.
[[gnu::noinline]] char* put_long_number(char* p, std::uint64_t n) {
  return number_text::put_unsigned(p, n);
}

// The record number: the text of its hundreds kept, formed again once in
// a hundred rows, and the last two digits from the table of pairs.
class RowNumber {
 public:
  void step() {
    if (++low_ < 100) return;
    low_ = 0;
    ++high_;
    char text[number_text::kRoom] = {};
    high_length_ = static_cast<std::size_t>(number_text::put_unsigned(text, high_) - text);
    std::memcpy(&high_text_, text, sizeof high_text_);
  }
  [[gnu::always_inline]] char* put(char* p) const {
    if (high_ == 0) return number_text::put_unsigned(p, low_);  // the first 99 rows
    if (high_length_ > sizeof high_text_) return put_long_number(p, high_ * 100 + low_);
    // All eight bytes: those past the hundreds are written over.
    std::memcpy(p, &high_text_, sizeof high_text_);
    return number_text::put_pair(p + high_length_, low_);
  }

 private:
  std::uint64_t high_ = 0;  // the number / 100
  unsigned low_ = 0;        // the number % 100
  std::uint64_t high_text_ = 0;
  std::size_t high_length_ = 0;
};

// The text ",east,north" of a grid code, looked up for the codes 0 to
// 3341 that hold every cell of the grid (and then some).
struct GridText {
  char text[7];
  std::uint8_t length;
};

constexpr auto kGridTexts = [] {
  std::array<GridText, kGridCodes> texts{};
  for (int v = 0; v < kGridCodes; ++v) {
    GridText& t = texts[static_cast<std::size_t>(v)];
    std::size_t n = 0;
    for (const int field : {v / 100, v % 100}) {
      t.text[n++] = ',';
      if (field >= 10) t.text[n++] = static_cast<char>('0' + field / 10);
      t.text[n++] = static_cast<char>('0' + field % 10);
    }
    t.length = static_cast<std::uint8_t>(n);
  }
  return texts;
}();

// The fields east to area as text, with the commas around them. A link's
// records follow one another with the same codes, so the text of the class
// code is kept and formed again only when it changes; the grid's comes
// from the table.
class PlaceText {
 public:
  [[gnu::always_inline]] char* put(char* p, const VmtRecord& r) {
    if (r.pgrid >= 0 && r.pgrid < kGridCodes) {
      const GridText& grid = kGridTexts[static_cast<std::size_t>(r.pgrid)];
      std::memcpy(p, grid.text, sizeof grid.text);  // fixed size, as for the number
      p += grid.length;
    } else {
      const VmtFields f = decode(r);
      for (const int v : {f.east, f.north}) {
        *p++ = ',';
        p = put_signed(p, v);
      }
    }
    if (!known_ || r.pcodes != pcodes_) form(r);
    std::memcpy(p, text_, kCopied);  // fixed size
    return p + length_;
  }

 private:
  void form(const VmtRecord& r) {
    const VmtFields f = decode(r);
    char* p = text_;
    for (const int v : {f.county, f.state, f.fclass, f.area}) {
      *p++ = ',';
      p = put_signed(p, v);
    }
    *p++ = ',';
    length_ = static_cast<std::size_t>(p - text_);
    pcodes_ = r.pcodes;
    known_ = true;
  }

  // Of a 16-bit code: ",-32,-9,-9,-9,", 14 characters.
  static constexpr std::size_t kCopied = 16;
  char text_[kCopied] = {};
  std::size_t length_ = 0;
  std::int16_t pcodes_ = 0;
  bool known_ = false;
};

[[gnu::always_inline]] inline void put_row(OverlappedOutput& out, const RowNumber& number,
                                           PlaceText& place, const VmtRecord& r) {
  constexpr std::size_t kRow = 192;  // longest row is well below this
  char* p = out.room(kRow);
  p = number.put(p);
  p = place.put(p, r);
  p = csv_fields::put_hundredths(p, r.pvmt);
  *p++ = ',';
  p = csv_fields::put_hundredths(p, r.psped);
  p = csv_fields::put_hour_end(p, r.ph);
  out.commit(p);
}

}  // namespace

int run_csv(const Options& options) {
  VmtReader in;
  if (!in.open(options.input)) return 1;
  // The first record is read before the output is touched: a file that is
  // no VMT file never gets as far.
  VmtRecord r;
  bool more = in.next(r);
  if (in.failed()) return 1;
  OverlappedOutput out;
  if (!open_output(out, options.output, in)) return 1;
  out.put(kHeader);
  RowNumber number;
  PlaceText place;
  auto row = [&out, &number, &place ](const VmtRecord& record) __attribute__((always_inline)) {
    number.step();
    put_row(out, number, place, record);
  };
  if (more) row(r);
  if (more && !in.each(row)) return 1;  // the output is dropped; what was there stays
  return finish_output(out) ? 0 : 1;
}

}  // namespace vmtfile
