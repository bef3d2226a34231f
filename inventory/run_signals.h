// The signals that interrupt a run (SIGINT, SIGTERM, SIGHUP): a handler
// that only notes the signal and writes its number to a pipe, so that the
// main flow, waiting on that pipe beside a child's, forwards it, waits for
// the child, removes what the run made and then ends by the same signal.
#pragma once

#include <signal.h>

namespace inventory {

// Installs the handler for each of the three signals that was not ignored
// when inventory started (a job started with a signal ignored keeps it so,
// and so do its children). False, with errno set, when that failed.
bool catch_run_signals();

// The read end of the pipe the handler writes to (-1 before
// catch_run_signals); poll it for POLLIN.
int run_signal_fd();

// Empties the pipe; the last signal it held, 0 when it was empty.
int take_run_signals();

// The first signal caught so far, 0 when none was.
int run_signal();

// Blocks the three signals (for a fork) and gives the mask to restore.
sigset_t block_run_signals();
void restore_run_signals(const sigset_t& mask);
// The signals whose handler is the run's: a child gets their default action
// back, so that the program starts as inventory was started.
sigset_t caught_run_signals();

}  // namespace inventory
