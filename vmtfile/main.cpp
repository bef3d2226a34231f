// vmtfile: companion tool for the VMT file (csv, check, summary, map, diff).
#include <cstring>

#include "commands.h"
#include "outputs/process.h"

int main(int argc, char** argv) {
  outputs::start_process();
  const char* command = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  // diff's status for trouble is 2 (1 means the files differ).
  const int failed = command != nullptr && std::strcmp(command, "diff") == 0 ? 2 : 1;
  return outputs::run_guarded("vmtfile", command, failed, vmtfile::run, argc, argv);
}
