/*
 * Holds netinv's help text and hands it, with the program's name and the build's version, to the
 * argument check in recio, which does the parsing.
 */
#include "netinv/arguments.h"

#include "project_version.h"
#include "recio/program_arguments.h"

namespace netinv {

namespace {

// One string joined from adjacent literals, so each line needs its own \n. The file names, the
// limit of 42000 links and the exit statuses are written out by hand and must be kept in step with
// the program.
constexpr const char* kHelp =
    "netinv - the network VMT inventory\n"
    "\n"
    "Usage:\n"
    "  netinv              asks on the console for two file names and runs\n"
    "  netinv --help       this text\n"
    "  netinv --version    the version of the build\n"
    "\n"
    "The dialogue asks for the control-card file (the loaded network, as a rule\n"
    "TRNPLN.IN) and for the name of the VMT file to write, which must not exist.\n"
    "The factor files VEHFACT, OFFNET, ZFACT and MHOURPCT.FAC are read from the\n"
    "working directory; the listing INVENT.PRT is written there, replacing an\n"
    "older one. emisinv reads the VMT file next.\n"
    "\n"
    "Exit status: 0 done (also when the console input ends at a prompt); 1 a\n"
    "refusal at set-up (a missing input, an output that exists), more than 42000\n"
    "links, or a run-time error report on standard error (a field that is not a\n"
    "number, a full disk); 2 a wrong command line.\n"
    "inventory run runs netinv, a check of the VMT file and emisinv as one batch\n"
    "job with a status that tells the whole chain's outcome.\n";

}  // namespace

// Nothing is decided here: whether the call returns or ends the program is settled inside recio's
// check.
void check_arguments(int argc, char** argv) {
  recio::check_program_arguments(argc, argv, {"netinv", kHelp, PROJECT_VERSION});
}

}  // namespace netinv
