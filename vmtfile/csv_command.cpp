// vmtfile csv: one row per record, RFC 4180 (CRLF line ends; no field ever
// needs quoting, all are numbers).
#include <charconv>

#include "commands.h"
#include "csv_format.h"
#include "file_io.h"
#include "record_pass.h"

namespace vmtfile {

namespace {

constexpr std::string_view kHeader = "record,east,north,county,state,class,area,vmt,speed,hour\r\n";

class CsvRows final : public RecordVisitor {
 public:
  explicit CsvRows(Output& out) : out_(out) {}

  void record(std::uint64_t number, const vmtrecord::VmtRecord& stored,
              const vmtrecord::VmtFields& f) override {
    constexpr std::size_t kRow = 192;  // longest row is well below this
    char* p = out_.room(kRow);
    char* const end = p + kRow;
    p = std::to_chars(p, end, number).ptr;
    for (const int v : {f.east, f.north, f.county, f.state, f.fclass, f.area}) {
      *p++ = ',';
      p = std::to_chars(p, end, v).ptr;
    }
    *p++ = ',';
    p = put_hundredths(p, end, stored.pvmt, f.vmt);
    *p++ = ',';
    p = put_hundredths(p, end, stored.psped, f.speed);
    *p++ = ',';
    p = std::to_chars(p, end, f.hour).ptr;
    *p++ = '\r';
    *p++ = '\n';
    out_.commit(p);
  }

 private:
  Output& out_;
};

}  // namespace

int run_csv(const Options& options) {
  Output out;
  if (!open_output(out, options.input, options.output)) return 1;
  out.put(kHeader);
  CsvRows rows(out);
  if (read_vmt_file(options.input, rows) != 0) {
    out.discard();
    return 1;
  }
  return finish_output(out, options.output) ? 0 : 1;
}

}  // namespace vmtfile
