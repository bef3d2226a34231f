// vmtfile csv: one row per record, RFC 4180 (CRLF line ends; no field ever
// needs quoting, all are numbers). VMT and speed are the stored hundredths.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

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

// Decimal digits of v.
int digit_count(std::uint32_t v) {
  int n = 1;
  while (v >= 100) {
    v /= 100;
    n += 2;
  }
  return v >= 10 ? n + 1 : n;
}

// Integer hundredths with two places, as put_hundredths() writes them, the
// digits formed by hand two at a time: VMT and speed are at most 32-bit.
char* put_stored_hundredths(char* p, std::int32_t hundredths) {
  std::uint32_t v = static_cast<std::uint32_t>(hundredths);
  if (hundredths < 0) {
    *p++ = '-';
    v = 0u - v;  // also right for the most negative value
  }
  std::uint32_t whole = v / 100;
  char* const point = p + digit_count(whole);
  point[0] = '.';
  std::memcpy(point + 1, &kDigitPairs[2 * (v % 100)], 2);
  char* d = point;
  while (whole >= 100) {
    d -= 2;
    std::memcpy(d, &kDigitPairs[2 * (whole % 100)], 2);
    whole /= 100;
  }
  if (whole >= 10)
    std::memcpy(d - 2, &kDigitPairs[2 * whole], 2);
  else
    d[-1] = static_cast<char>('0' + whole);
  return point + 3;
}

// The record number as decimal digits, counted up in place.
class RowNumber {
 public:
  void step() {
    int i = kDigits - 1;
    while (digits_[i] == '9') digits_[i--] = '0';
    ++digits_[i];
    if (i < first_) first_ = i;
  }
  char* put(char* p) const {
    // A fixed-size copy (the row has room); what lies past the number is
    // written over by the next field.
    std::memcpy(p, digits_ + first_, kDigits);
    return p + (kDigits - first_);
  }

 private:
  static constexpr int kDigits = 21;  // room for any 64-bit count
  char digits_[2 * kDigits] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                               '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  int first_ = kDigits - 1;
};

// The fields east to area as text, with the commas around them. A link's
// records follow one another with the same grid cell and codes, so the
// text of the last pair is kept and formed again only when they change.
class PlaceText {
 public:
  char* put(char* p, const VmtRecord& r) {
    if (!known_ || r.pgrid != pgrid_ || r.pcodes != pcodes_) form(r);
    std::memcpy(p, text_, kCopied);  // fixed size, as for the number
    return p + length_;
  }

 private:
  void form(const VmtRecord& r) {
    const VmtFields f = decode(r);
    char* const end = text_ + sizeof text_;
    char* p = text_;
    for (const int v : {f.east, f.north, f.county, f.state, f.fclass, f.area}) {
      *p++ = ',';
      p = put_int(p, end, v);
    }
    *p++ = ',';
    length_ = static_cast<std::size_t>(p - text_);
    pgrid_ = r.pgrid;
    pcodes_ = r.pcodes;
    known_ = true;
  }

  static constexpr std::size_t kCopied = 96;
  char text_[kCopied] = {};  // six fields of at most 11 characters and their commas
  std::size_t length_ = 0;
  std::int16_t pgrid_ = 0;
  std::int16_t pcodes_ = 0;
  bool known_ = false;
};

void put_row(OutputFile& out, const RowNumber& number, PlaceText& place, const VmtRecord& r) {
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
  auto row = [&out, &number, &place](const VmtRecord& record) {
    number.step();
    put_row(out, number, place, record);
  };
  if (more) row(r);
  if (more && !in.each(row)) return 1;  // the output is dropped; what was there stays
  return finish_output(out) ? 0 : 1;
}

}  // namespace vmtfile
