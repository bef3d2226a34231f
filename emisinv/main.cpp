// emisinv: the emissions inventory. Turns the VMT link-segment file into
// VMT, average speed and daily kilograms of CO, NMHC and NOX by county and
// state, printed to the file the user names.
#include "emisinv/arguments.h"
#include "emisinv/dialogue.h"
#include "emisinv/emission_factors.h"
#include "emisinv/reports.h"
#include "emisinv/seasonal.h"
#include "emisinv/vmt_pass.h"

int main(int argc, char** argv) {
  emisinv::check_arguments(argc, argv);
  using namespace emisinv;
  const Files files = open_files(ask_file_names());

  read_seasonal(*files.seasonal, *files.listing);

  read_emission_factors(files.factors, *files.listing);
  stop_on_factor_errors(*files.listing);

  run_vmt_pass(*files.vmt, *files.listing);
  show_tvmt();
  stop_on_data_errors(*files.listing);

  print_reports(*files.listing, kSuppressGridVmt, kSuppressGridPollutants);
  recio::stop();
}
