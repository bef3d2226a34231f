// vmtfile csv: one row per record, RFC 4180 (CRLF line ends; no field ever
// needs quoting, all are numbers). VMT and speed are the stored hundredths.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "code_lookup.h"
#include "commands.h"
#include "figures.h"
#include "vmt_reader.h"

namespace vmtfile {

namespace {

constexpr std::string_view kHeader = "record,east,north,county,state,class,area,vmt,speed,hour\r\n";

// A small integer, as most fields are, without a general conversion.
char* put_int(char* p, char* end, int v) {
  if (v >= 0 && v < 10) {
    *p++ = static_cast<char>('0' + v);
  } else if (v >= 10 && v < 100) {
    *p++ = static_cast<char>('0' + v / 10);
    *p++ = static_cast<char>('0' + v % 10);
  } else {
    p = std::to_chars(p, end, v).ptr;
  }
  return p;
}

// "00" to "99": two digits per step.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// One or two digits of v (below 100).
[[gnu::always_inline]] inline char* put_small(char* p, std::uint32_t v) {
  if (v < 10) {
    *p = static_cast<char>('0' + v);
    return p + 1;
  }
  std::memcpy(p, &kDigitPairs[2 * v], 2);
  return p + 2;
}

// Integer hundredths with two places, as put_hundredths() writes them, the
// digits formed by hand two at a time: VMT and speed are at most 32-bit.
[[gnu::always_inline]] inline char* put_stored_hundredths(char* p, std::int32_t hundredths) {
  std::uint32_t v = static_cast<std::uint32_t>(hundredths);
  if (hundredths < 0) {
    *p++ = '-';
    v = 0u - v;  // also right for the most negative value
  }
  const std::uint32_t whole = v / 100;
  if (whole < 100) {
    p = put_small(p, whole);
  } else if (whole < 10000) {
    p = put_small(p, whole / 100);
    std::memcpy(p, &kDigitPairs[2 * (whole % 100)], 2);
    p += 2;
  } else {
    p = std::to_chars(p, p + 10, whole).ptr;
  }
  *p = '.';
  std::memcpy(p + 1, &kDigitPairs[2 * (v % 100)], 2);
  return p + 3;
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
  char* put(char* p) const {
    if (width_ <= 8) {
      // All eight digits at once, the leading zeros shifted out; the bytes
      // past the number are written over by the next field.
      const std::uint64_t digits =
          eight_digits(static_cast<std::uint32_t>(n_)) >> (8 * (8 - width_));
      std::memcpy(p, &digits, 8);
      return p + width_;
    }
    std::uint64_t v = n_;
    char* d = p + width_;
    while (v >= 100) {
      d -= 2;
      std::memcpy(d, &kDigitPairs[2 * (v % 100)], 2);
      v /= 100;
    }
    if (v >= 10)
      std::memcpy(d - 2, &kDigitPairs[2 * v], 2);
    else
      d[-1] = static_cast<char>('0' + v);
    return p + width_;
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
  char* put(char* p, const VmtRecord& r) {
    if (r.pgrid >= 0 && r.pgrid < kGridCodes) {
      const GridText& grid = kGridTexts[static_cast<std::size_t>(r.pgrid)];
      std::memcpy(p, grid.text, sizeof grid.text);  // fixed size, as for the number
      p += grid.length;
    } else {
      const VmtFields f = decode(r);
      for (const int v : {f.east, f.north}) {
        *p++ = ',';
        p = std::to_chars(p, p + 12, v).ptr;
      }
    }
    if (!known_ || r.pcodes != pcodes_) form(r);
    std::memcpy(p, text_, kCopied);  // fixed size
    return p + length_;
  }

 private:
  void form(const VmtRecord& r) {
    const VmtFields f = decode(r);
    char* const end = text_ + sizeof text_;
    char* p = text_;
    for (const int v : {f.county, f.state, f.fclass, f.area}) {
      *p++ = ',';
      p = put_int(p, end, v);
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

[[gnu::always_inline]] inline void put_row(OutputFile& out, const RowNumber& number,
                                           PlaceText& place, const VmtRecord& r) {
  constexpr std::size_t kRow = 192;  // longest row is well below this
  char* p = out.room(kRow);
  char* const end = p + kRow;
  p = number.put(p);
  p = place.put(p, r);
  p = put_stored_hundredths(p, r.pvmt);
  *p++ = ',';
  p = put_stored_hundredths(p, r.psped);
  *p++ = ',';
  p = put_int(p, end, r.ph);
  *p++ = '\r';
  *p++ = '\n';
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
  OutputFile out;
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
