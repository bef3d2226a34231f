// netinv: the network VMT inventory. The phases run strictly in this order.
#include "netinv/arguments.h"
#include "netinv/factor_tables.h"
#include "netinv/link_pass.h"
#include "netinv/network.h"
#include "netinv/offnet_pass.h"
#include "netinv/run_state.h"
#include "netinv/setup.h"
#include "outputs/process.h"
#include "recio/status.h"

int main(int argc, char** argv) {
  // Outputs under their final names; a file-size limit is a failed write.
  outputs::start_process(outputs::Outputs::final_names);
  netinv::check_arguments(argc, argv);
  using namespace netinv;
  static RunState run;
  const RunFiles files = set_up_files();
  load_factor_tables({*files.vehfact, *files.offnet, *files.hourpct, *files.zfact}, *files.listing,
                     run.factors);
  run.factors.region = files.region.tables;
  region::echo_region(*files.listing, files.region);
  read_network(*files.cards, *files.listing, run.network);
  run.counts = run_link_pass(run.network, run.factors, run.cells, *files.listing, *files.vmt);
  write_run_summary(run.counts, *files.listing);
  run_offnet_pass(run.cells, run.factors, *files.vmt);
  recio::stop();
}
