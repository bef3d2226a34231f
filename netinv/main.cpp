// netinv: the network VMT inventory. The phases run strictly in this order.
#include "netinv/arguments.h"
#include "netinv/factor_tables.h"
#include "netinv/link_pass.h"
#include "netinv/network.h"
#include "netinv/offnet_pass.h"
#include "netinv/setup.h"
#include "recio/status.h"

int main(int argc, char** argv) {
  netinv::check_arguments(argc, argv);
  const netinv::RunFiles files = netinv::set_up_files();
  netinv::load_factor_tables({*files.vehfact, *files.offnet, *files.hourpct, *files.zfact},
                             *files.listing);
  netinv::read_network(*files.cards, *files.listing);
  netinv::run_link_pass(*files.listing, *files.vmt);
  netinv::write_run_summary(*files.listing);
  netinv::run_offnet_pass(*files.vmt);
  recio::stop();
}
