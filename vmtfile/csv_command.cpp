// vmtfile csv: one row per record, RFC 4180 (CRLF line ends; no field ever
// needs quoting, all are numbers). VMT and speed are the stored hundredths.
#include <charconv>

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
    for (int i = first_; i < kDigits; ++i) *p++ = digits_[i];
    return p;
  }

 private:
  static constexpr int kDigits = 21;  // room for any 64-bit count
  char digits_[kDigits] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                           '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  int first_ = kDigits - 1;
};

void put_row(OutputFile& out, const RowNumber& number, const VmtRecord& r) {
  constexpr std::size_t kRow = 192;  // longest row is well below this
  const VmtFields f = decode(r);
  char* p = out.room(kRow);
  char* const end = p + kRow;
  p = number.put(p);
  *p++ = ',';
  p = put_int(p, end, f.east);
  *p++ = ',';
  p = put_int(p, end, f.north);
  *p++ = ',';
  p = put_int(p, end, f.county);
  *p++ = ',';
  p = put_int(p, end, f.state);
  *p++ = ',';
  p = put_int(p, end, f.fclass);
  *p++ = ',';
  p = put_int(p, end, f.area);
  *p++ = ',';
  p = put_hundredths(p, end, r.pvmt);
  *p++ = ',';
  p = put_hundredths(p, end, r.psped);
  *p++ = ',';
  p = put_int(p, end, f.hour);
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
  auto row = [&out, &number](const VmtRecord& record) {
    number.step();
    put_row(out, number, record);
  };
  if (more) row(r);
  if (more && !in.each(row)) return 1;  // the output is dropped; what was there stays
  return finish_output(out) ? 0 : 1;
}

}  // namespace vmtfile
