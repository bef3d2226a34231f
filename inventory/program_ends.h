// netinv's and emisinv's code, run inside a command. That code ends its
// program through recio: the fatal error report, the plain stop, "Return
// code n", and running out of memory (recio's new handler makes it the
// F6308 report); recio then closes every file and exits. Inside a command,
// with a thread of its own running and its outputs pending, exit() is
// wrong: under with_program_ends_returned such an end throws
// recio::ProgramEnd instead, after recio wrote its lines and closed its
// files, and unwinds to the command, which returns the program's status.
// The programs themselves keep exiting.
#pragma once

#include "recio/status.h"

namespace inventory {

// While one lives, recio's ends throw; afterwards they exit again.
class ProgramEndsThrow {
 public:
  ProgramEndsThrow();
  ~ProgramEndsThrow();
  ProgramEndsThrow(const ProgramEndsThrow&) = delete;
  ProgramEndsThrow& operator=(const ProgramEndsThrow&) = delete;

 private:
  recio::EndHook before_;
};

// Runs `work` (returning the command's exit status) with recio's ends
// thrown: every object of `work` is destroyed, threads joined and pending
// outputs discarded, before the program's status comes back. Every file
// recio held is closed by then, so nothing recio opened for `work` can be
// reached again; `work` must not keep references to them.
template <class Work>
int with_program_ends_returned(Work&& work) {
  const ProgramEndsThrow ends_throw;
  try {
    return work();
  } catch (const recio::ProgramEnd& end) {
    return end.exit_status;
  }
}

}  // namespace inventory
