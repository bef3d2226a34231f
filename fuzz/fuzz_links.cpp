// inventory links over arbitrary control cards, with the example region's
// four factor files: netinv's factor tables, network input and link pass
// watched row by row, then the table as CSV, its summary, the map and the
// GIS features, written to the scratch directory. Afterwards no input file
// has changed and the table agrees with itself: rows in file order, the
// counts by status adding up to the rows.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "inventory/links_geojson.h"
#include "inventory/links_map.h"
#include "inventory/links_source.h"
#include "inventory/links_table.h"
#include "outputs/output_file.h"

namespace {

constexpr const char* kFactorFiles[] = {"VEHFACT", "OFFNET", "MHOURPCT.FAC", "ZFACT"};
constexpr const char* kCards = "TRNPLN.IN";

[[noreturn]] void fault(const char* what) { fuzz::fail("fuzz_links", what); }

// The factor files, copied once into the scratch directory.
const std::string* factor_contents() {
  static std::string contents[std::size(kFactorFiles)];
  static bool copied = false;
  if (!copied) {
    for (std::size_t i = 0; i < std::size(kFactorFiles); ++i) {
      contents[i] =
          fuzz::file_content(std::string(EXAMPLE_REGION) + "/" + std::string(kFactorFiles[i]));
      if (contents[i].empty()) fault("the example region's factor files cannot be read");
      fuzz::put_file(kFactorFiles[i], contents[i]);
    }
    copied = true;
  }
  return contents;
}

// The link source reads its fixed names in the working directory: the
// scratch directory while it runs, the one before afterwards (libFuzzer
// names its corpus and artifacts from there).
class InScratch {
 public:
  InScratch() : before_(::open(".", O_RDONLY | O_DIRECTORY)) {
    if (before_ < 0 || ::chdir(fuzz::scratch_path("").c_str()) != 0)
      fault("cannot change directory");
  }
  ~InScratch() {
    if (::fchdir(before_) != 0) std::abort();
    ::close(before_);
  }
  InScratch(const InScratch&) = delete;
  InScratch& operator=(const InScratch&) = delete;

 private:
  int before_;
};

const inventory::GridToLonLat& transform() {
  static const auto t = [] {
    auto made = std::make_unique<inventory::GridToLonLat>();
    std::string why;
    if (!made->open("EPSG:26918", why)) fault("PROJ cannot make the transformation");
    return made;
  }();
  return *t;
}

// Writes one output to the scratch directory and puts it in place.
template <class Write>
void write_output(const char* name, Write&& write) {
  outputs::OutputFile out;
  std::string why;
  if (!out.open(fuzz::scratch_path(name), why)) fault("an output cannot be created");
  write(out);
  if (!out.finish(why) || !out.place(why)) fault("an output cannot be written");
}

void check_table(const inventory::LinkCollection& links) {
  const inventory::LinkTotals totals = inventory::total_links(links.rows);
  if (totals.rows != static_cast<long>(links.rows.size())) fault("the summary miscounts the rows");
  long by_status = 0;
  for (const long n : totals.status) by_status += n;
  if (by_status != totals.rows) fault("the counts by status do not add up to the rows");
  int last = 0;
  for (const inventory::LinkRow& row : links.rows) {
    if (row.record <= last) fault("rows out of file order");
    if (row.records < 0 || row.segments < 0 || row.cells_outside < 0) fault("a negative count");
    last = row.record;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string* factors = factor_contents();
  const std::string_view cards = fuzz::as_text(data, size);
  const std::string cards_path = fuzz::put_file(kCards, cards);
  const inventory::GridToLonLat& to_lon_lat = transform();

  auto links = std::make_unique<inventory::LinkCollection>();
  const inventory::NetinvState run = inventory::fresh_netinv_state();
  if (!run) fault("no memory for netinv's tables");
  // A record netinv cannot read ends the command through recio's fatal end.
  const int ended = fuzz::run([&] {
    InScratch here;
    inventory::collect_links(kCards, *run, *links);
  });
  if (ended == -1) {
    check_table(*links);
    const std::string summary =
        inventory::summary_text(inventory::total_links(links->rows), kCards);
    write_output("links.csv",
                 [&](outputs::OutputFile& out) { inventory::write_links_csv(out, links->rows); });
    write_output("summary.txt", [&](outputs::OutputFile& out) { out.put(summary); });
    write_output("links.svg", [&](outputs::OutputFile& out) {
      inventory::write_links_map(out, links->rows, links->travel, kCards);
    });
    write_output("links.geojson", [&](outputs::OutputFile& out) {
      inventory::write_links_geojson(out, links->rows, to_lon_lat);
    });
  }

  if (fuzz::file_content(cards_path) != cards) fault("the control-card file was changed");
  for (std::size_t i = 0; i < std::size(kFactorFiles); ++i)
    if (fuzz::file_content(fuzz::scratch_path(kFactorFiles[i])) != factors[i])
      fault("a factor file was changed");
  return 0;
}
