#include "inventory/run_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace inventory {

namespace {

constexpr int kRunSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t first_signal = 0;
int signal_pipe[2] = {-1, -1};
bool caught[NSIG] = {};

// Only what is async-signal-safe: a store and a write that cannot block.
void note_signal(int signal) {
  const int saved = errno;
  if (first_signal == 0) first_signal = signal;
  const unsigned char byte = static_cast<unsigned char>(signal);
  if (::write(signal_pipe[1], &byte, 1) < 0) {
    // A full pipe already holds a wake-up; the signal is in first_signal.
  }
  errno = saved;
}

}  // namespace

bool catch_run_signals() {
  if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  for (const int signal : kRunSignals) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0) return false;
    if (now.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = note_signal;
    // Restarted calls keep console writes whole; the pipe wakes the poll.
    handler.sa_flags = SA_RESTART;
    sigemptyset(&handler.sa_mask);
    if (::sigaction(signal, &handler, nullptr) != 0) return false;
    caught[signal] = true;
  }
  return true;
}

int run_signal_fd() { return signal_pipe[0]; }

int take_run_signals() {
  int last = 0;
  unsigned char bytes[64];
  ssize_t got = 0;
  while (signal_pipe[0] >= 0 && (got = ::read(signal_pipe[0], bytes, sizeof bytes)) > 0)
    last = bytes[got - 1];
  return last;
}

int run_signal() { return first_signal; }

sigset_t block_run_signals() {
  sigset_t block, old;
  sigemptyset(&block);
  for (const int signal : kRunSignals) sigaddset(&block, signal);
  sigprocmask(SIG_BLOCK, &block, &old);
  return old;
}

void restore_run_signals(const sigset_t& mask) { sigprocmask(SIG_SETMASK, &mask, nullptr); }

sigset_t caught_run_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kRunSignals)
    if (caught[signal]) sigaddset(&set, signal);
  return set;
}

}  // namespace inventory
