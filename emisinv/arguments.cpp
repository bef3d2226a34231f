#include "emisinv/arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "project_version.h"

namespace emisinv {

namespace {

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

[[noreturn]] void finish_output() { std::exit(std::fflush(stdout) == 0 ? 0 : 1); }

}  // namespace

void check_arguments(int argc, char** argv) {
  if (argc <= 1) return;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    finish_output();
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("emisinv %s\n", PROJECT_VERSION);
    finish_output();
  }
  if (argc == 2)
    std::fprintf(stderr, "emisinv: unknown argument '%s' (emisinv --help explains the use)\n",
                 argv[1]);
  else
    std::fputs("emisinv: one argument at most (emisinv --help explains the use)\n", stderr);
  std::exit(2);
}

}  // namespace emisinv
