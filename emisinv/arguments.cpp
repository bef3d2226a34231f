/*
 * Supplies emisinv's name, help text and build version to the command-line check in recio, which
 * does the actual examining of argc and argv.
 */
#include "emisinv/arguments.h"

#include "project_version.h"
#include "recio/program_arguments.h"

namespace emisinv {

namespace {

// Adjacent literals join with no separator, so each line carries its own \n. The file names and
// exit statuses are plain text here, tied to no constant, and must be kept in step with the
// program by hand.
constexpr const char* kHelp =
    "emisinv - the emissions inventory\n"
    "\n"
    "Usage:\n"
    "  emisinv              asks on the console for two file names and runs\n"
    "  emisinv --help       this text\n"
    "  emisinv --version    the version of the build\n"
    "\n"
    "The dialogue asks for the VMT file that netinv wrote and for the name of the\n"
    "printed output file (created, or replaced when it exists). The seasonal\n"
    "factor file seasonal and the emission-factor files fapa96st.PHL,\n"
    "fapa96st.FAC, jersey.fac, FAPA05ST.DEL and FAPA05ST.MD are read from the\n"
    "working directory. The printed output holds the factor tables and the VMT,\n"
    "speed and daily emissions by county and state.\n"
    "\n"
    "Exit status: 0 done; 13 emission factors missing; 33 bad VMT data or a\n"
    "seasonal factor out of range (the reasons are in the printed output);\n"
    "1 after a run-time error report on standard error (a missing input file, a\n"
    "field that is not a number); 2 a wrong command line.\n"
    "inventory run runs netinv, a check of the VMT file and emisinv as one batch\n"
    "job with a status that tells the whole chain's outcome.\n";

}  // namespace

// Returns nothing, so a caller cannot test for a refused command line here.
void check_arguments(int argc, char** argv) {
  recio::check_program_arguments(argc, argv, {"emisinv", kHelp, PROJECT_VERSION});
}

}  // namespace emisinv
