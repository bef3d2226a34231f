#include "netinv/arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "project_version.h"

namespace netinv {

namespace {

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

[[noreturn]] void finish_output() { std::exit(std::fflush(stdout) == 0 ? 0 : 1); }

}  // namespace

void check_arguments(int argc, char** argv) {
  if (argc <= 1) return;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    finish_output();
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("netinv %s\n", PROJECT_VERSION);
    finish_output();
  }
  if (argc == 2)
    std::fprintf(stderr, "netinv: unknown argument '%s' (netinv --help explains the use)\n",
                 argv[1]);
  else
    std::fputs("netinv: one argument at most (netinv --help explains the use)\n", stderr);
  std::exit(2);
}

}  // namespace netinv
