// The command line of netinv: none, or one of --help and --version. Every
// other argument is refused before the dialogue reads or creates anything.
#pragma once

namespace netinv {

// Returns when there are no arguments; otherwise prints the help or the
// version (exit 0) or a one-line complaint on standard error (exit 2).
void check_arguments(int argc, char** argv);

}  // namespace netinv
