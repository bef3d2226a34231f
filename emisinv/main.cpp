// emisinv: the emissions inventory. Turns the VMT link-segment file into
// VMT, average speed and daily kilograms of CO, NMHC and NOX by county and
// state, printed to the file the user names. The phases run in this order.
#include "emisinv/arguments.h"
#include "emisinv/dialogue.h"
#include "emisinv/emission_factors.h"
#include "emisinv/reports.h"
#include "emisinv/run_state.h"
#include "emisinv/seasonal.h"
#include "emisinv/vmt_pass.h"
#include "outputs/process.h"
#include "region/run_region.h"

int main(int argc, char** argv) {
  // Outputs under their final names; a file-size limit is a failed write.
  outputs::start_process(outputs::Outputs::final_names);
  emisinv::check_arguments(argc, argv);
  using namespace emisinv;
  static RunState run;
  // REGION is read before the dialogue, which keeps its files from being
  // named as the printed output, and refused, when bad, only after it.
  const region::RunRegion found = region::look_for_region();
  const FileNames names = ask_file_names(found.tables);
  region::refuse_bad_region(found);
  run.region = found.tables;
  run.factors = EmissionFactors(run.region);
  const Files files = open_files(names, run.region);
  region::echo_region(*files.listing, found);

  read_seasonal(*files.seasonal, *files.listing, run.seasonal, run.flags, run.region);

  read_emission_factors(files.factors, *files.listing, run.factors, run.flags, run.region);
  stop_on_factor_errors(*files.listing, run.flags);

  run_vmt_pass(*files.vmt, run.seasonal, run.factors, run.sums, run.flags, *files.listing, nullptr,
               run.region);
  show_tvmt(run.sums);
  stop_on_data_errors(*files.listing, run.flags);

  print_reports(*files.listing, run.sums, run.factors, kSuppressGridVmt, kSuppressGridPollutants,
                run.region);
  recio::stop();
}
