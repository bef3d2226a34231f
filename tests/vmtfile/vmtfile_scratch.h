// The scratch directory of the end-to-end tests, with the real vmtfile
// binary run there.
#pragma once

#include <string>

#include "scratch.h"

namespace vmtfile_test {

using Run = test_support::RunResult;

class Scratch : public test_support::Scratch {
 public:
  // Runs `vmtfile ARGS` (ARGS as shell words) in the directory.
  Run vmtfile(const std::string& args) const {
    Run r;
    r.status =
        shell(std::string("'") + VMTFILE_BIN + "' " + args + " >.stdout 2>.stderr </dev/null");
    r.out = read(".stdout");
    r.err = read(".stderr");
    return r;
  }
};

}  // namespace vmtfile_test
