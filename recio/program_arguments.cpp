/*
 * Matches a lone argument against two exact words; each path but the one without arguments ends
 * the process.
 */
#include "recio/program_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace recio {

namespace {

// Flushed here because a failure inside std::exit would go unseen and still give status 0.
[[noreturn]] void finish_output() { std::exit(std::fflush(stdout) == 0 ? 0 : 1); }

}  // namespace

void check_program_arguments(int argc, char** argv, const ProgramText& text) {
  if (argc <= 1) return;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(text.help, stdout);
    finish_output();
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", text.name, text.version);
    finish_output();
  }
  // With "--help --version" argc is 3, so neither word is tested and the second message appears.
  if (argc == 2)
    std::fprintf(stderr, "%s: unknown argument '%s' (%s --help explains the use)\n", text.name,
                 argv[1], text.name);
  else
    std::fprintf(stderr, "%s: one argument at most (%s --help explains the use)\n", text.name,
                 text.name);
  std::exit(2);
}

}  // namespace recio
