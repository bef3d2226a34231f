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

// Numbers of nine digits and more: past the first 10^8 - 1 rows.
[[gnu::noinline]] char* put_long_number(char* p, std::uint64_t n) {
  return number_text::put_unsigned(p, n);
}

// The record number, its digits written two at a time straight into the
// row (a copy of digits just counted up in memory would wait for them).
class RowNumber {
 public:
  void step() {
    ++n_;
    if (n_ == next_width_) {
      ++width_;
      next_width_ = width_ < 20 ? next_width_ * 10 : 0;
    }
  }
  [[gnu::always_inline]] char* put(char* p) const {
    if (width_ <= 8) {
      // All eight digits at once, the leading zeros shifted out; the bytes
      // past the number are written over by the next field.
      const std::uint64_t digits =
          number_text::eight_digits(static_cast<std::uint32_t>(n_)) >> (8 * (8 - width_));
      std::memcpy(p, &digits, 8);
      return p + width_;
    }
    return put_long_number(p, n_);
  }

 private:
  std::uint64_t n_ = 0;
  int width_ = 1;                  // digits of n_ (from 1)
  std::uint64_t next_width_ = 10;  // the first number with one digit more; 0 past 10^19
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

  static constexpr std::size_t kCopied = 64;
  char text_[kCopied] = {};  // four fields of at most 11 characters and their commas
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
