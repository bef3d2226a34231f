// What every program sets up before it does anything else, and what it
// does when it is interrupted or runs out of memory:
//
// - descriptors 0-2 that are closed get /dev/null, so no file the program
//   opens can become its standard input, output or error;
// - SIGXFSZ is ignored, so a file-size limit is a failed write the program
//   reports, not a kill;
// - SIGINT, SIGTERM and SIGHUP (unless ignored when the program started, as
//   under nohup) remove the temporary files of outputs not yet in place,
//   then end the program by the same signal, so the caller sees it; a
//   crash (SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL) removes them too;
// - out of memory (std::bad_alloc, a thread that cannot be started) is one
//   line on standard error and status 1.
//
// Standard library and system calls only: netinv and emisinv use it too.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace outputs {

enum class Outputs {
  final_names,  // written under their own names (netinv, emisinv): nothing to remove
  temporaries,  // written under temporary names: removed on SIGINT, SIGTERM, SIGHUP
};

// The first call of every main.
void start_process(Outputs outputs = Outputs::temporaries);

// Runs `body(argc, argv)`, the program's command dispatch, and returns its
// status; std::bad_alloc and std::system_error (a thread that cannot be
// started) end in one line "PROGRAM[ COMMAND]: ..." and `failed` (the
// command's status for trouble: 1, or 2 for vmtfile diff), after the stack
// has unwound (so every output not placed is discarded). `command` may be
// null.
int run_guarded(const char* program, const char* command, int failed, int (*body)(int, char**),
                int argc, char** argv);

// The table of temporary files that a signal removes. A ticket is its slot;
// -1 when the table (16 paths of up to 4095 bytes) is full or the path too
// long, and then the file is not removed on a signal. A relative path is
// remembered from the working directory of the call.
int register_temporary(const char* path);
void unregister_temporary(int ticket);

// Holds SIGINT, SIGTERM and SIGHUP back in this thread while it lives, so
// that none lands between a temporary's creation and its registration (or
// its removal or renaming and the end of its registration).
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// A child process that writes into this process's temporaries (netCDF's
// writer): a signal ends and reaps it before the temporaries are removed,
// so that it cannot make one again after the removal. One at a time; 0
// when there is none. Register it with the cleanup signals held across the
// fork (CleanupSignalsHeld).
void register_worker(pid_t pid) noexcept;

// Removes every registered temporary file. Async-signal-safe: a command
// that installs its own signal handler calls it there.
void remove_registered_temporaries() noexcept;

// Ends the process by `signal` with its default action (restored, then
// unblocked and raised), as if no handler had caught it.
[[noreturn]] void raise_default(int signal) noexcept;

// The handler start_process() installs: removes the registered temporaries
// and raises the signal again. For a command that put its own handler in
// place for a while and restores this one.
void remove_temporaries_and_raise(int signal) noexcept;

}  // namespace outputs
