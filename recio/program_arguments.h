// The command line of a dialogue program: none, or one of --help and
// --version. Every other argument is refused before the dialogue reads or
// creates anything, so that file names given as arguments are not silently
// ignored.
#pragma once

namespace recio {

struct ProgramText {
  const char* name;     // the program's name, as in its messages
  const char* help;     // the whole --help text
  const char* version;  // the build's version
};

// Returns when there are no arguments; otherwise prints the help or the
// version (exit 0, 1 when standard output refuses it) or a one-line
// complaint on standard error (exit 2).
void check_program_arguments(int argc, char** argv, const ProgramText& text);

}  // namespace recio
