// Runs the real netinv binary in a scratch working directory with standard
// input from a file, and reads back what it left.
#pragma once

#include <string>
#include <vector>

#include "hour_factors.h"
#include "scratch.h"
#include "vmt_bytes.h"
#include "vmtrecord/vmt_record.h"

namespace netinv::testing {

using RunResult = test_support::RunResult;

// A fresh working directory for one test, with netinv run in it.
class Scratch : public test_support::Scratch {
 public:
  // netinv with `input` as its standard input.
  RunResult run(const std::string& input) const {
    return test_support::Scratch::run(NETINV_PATH, {}, input);
  }

  // The VMT records of a file, framing checked (file mark, 12-byte records,
  // end mark); a file of 0 bytes holds none.
  std::vector<vmtrecord::VmtRecord> vmt(const std::string& name) const {
    return test_support::vmt_records(read(name));
  }
};

// Console bytes of a dialogue whose records (carriage-control character
// taken off) were shown in this order, ended by the stop.
std::string shown(const std::vector<std::string>& records);

// Texts of the system, as shown on the console.
inline const std::string kCardsPrompt = "Please enter the filename of the TRANPLAN control cards:";
inline const std::string kOutputPrompt = "Please enter the filename for your output file:";
inline const std::string kInvalidName = "Invalid filename, please try again.";

// Records of the control-card file.
std::string node_card(int node, int x, int y);
std::string link_record(int anode, int bnode, int area, const char* distance, int facility,
                        int lanes, int zone, int capacity, int volume);

}  // namespace netinv::testing

namespace netinv::testing {

// The input files of a run, written by `write_to`.
struct Region {
  std::string cards;    // TRNPLN.IN
  std::string vehfact;  // VEHFACT
  std::string offnet;   // OFFNET
  std::string hourpct;  // MHOURPCT.FAC
  std::string zfact;    // ZFACT
  void write_to(const Scratch& s) const;
};

// Hourly factors used by the small regions of the tests.
using test_support::hour_record;
using test_support::test_hour_percent;

// Factor files for the small test networks: one OFFNET total (county 5,
// 3.2 thousand), hourly factors for every class at area type 1, no
// vehicle or zonal factors.
Region small_region(const std::string& cards);

// The reply lines that name TRNPLN.IN and out.vmt.
inline const std::string kReplies = "TRNPLN.IN\nout.vmt\n";

}  // namespace netinv::testing
