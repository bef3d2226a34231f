#include "outputs/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "recio/raw_io.h"

#if defined(__SANITIZE_ADDRESS__)
#define INVENTORY_SANITIZER_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INVENTORY_SANITIZER_BUILD 1
#endif
#endif

namespace outputs {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
#ifndef INVENTORY_SANITIZER_BUILD  // the sanitizers' own handlers tell where it crashed
// A crash (in a library that fails when short of memory, say) still ends by
// its signal, with its core, but leaves no temporary either.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
#endif

// Fixed slots, so the handler reads them without taking a lock or memory.
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;
enum SlotState : int { kFree, kFilling, kReady };
struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};
Slot slots[kSlots];
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots' states");

std::atomic<pid_t> worker{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the handler reads the worker");

void on_cleanup_signal(int signal) { remove_temporaries_and_raise(signal); }

// Copies `path`, made absolute from the working directory when it is
// relative, into `to`; false when it does not fit.
bool absolute_path(const char* path, char* to) {
  std::size_t at = 0;
  if (path[0] != '/') {
    if (::getcwd(to, kPathBytes) == nullptr) return false;
    at = std::strlen(to);
    if (at > 0 && to[at - 1] != '/') {
      if (at + 1 >= kPathBytes) return false;
      to[at++] = '/';
    }
  }
  const std::size_t n = std::strlen(path);
  if (at + n >= kPathBytes) return false;
  std::memcpy(to + at, path, n + 1);
  return true;
}

void print_failure(const char* program, const char* command, const char* what) {
  std::fprintf(stderr, "%s%s%s: %s\n", program, command != nullptr ? " " : "",
               command != nullptr ? command : "", what);
}

}  // namespace

void start_process(Outputs outputs) {
  recio::fill_standard_descriptors();
  std::signal(SIGXFSZ, SIG_IGN);
  if (outputs != Outputs::temporaries) return;
  struct sigaction action {};
  action.sa_handler = on_cleanup_signal;
  sigemptyset(&action.sa_mask);
  for (const int s : kCleanupSignals) sigaddset(&action.sa_mask, s);  // one cleanup at a time
  for (const int s : kCleanupSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started the program (nohup, a background
    // job) stays ignored.
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
#ifndef INVENTORY_SANITIZER_BUILD  // the sanitizers' own handlers tell where it crashed
  for (const int s : kCrashSignals) ::sigaction(s, &action, nullptr);
#endif
}

int run_guarded(const char* program, const char* command, int failed, int (*body)(int, char**),
                int argc, char** argv) {
  try {
    return body(argc, argv);
  } catch (const std::bad_alloc&) {
    print_failure(program, command, "out of memory");
  } catch (const std::system_error& e) {
    const std::errc code = static_cast<std::errc>(e.code().value());
    const bool memory =
        e.code().category() == std::generic_category() &&
        (code == std::errc::resource_unavailable_try_again || code == std::errc::not_enough_memory);
    char line[512];
    std::snprintf(line, sizeof line, "%s%s%s", memory ? "out of memory (" : "", e.what(),
                  memory ? ")" : "");
    print_failure(program, command, line);
  }
  return failed;
}

CleanupSignalsHeld::CleanupSignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (const int s : kCleanupSignals) sigaddset(&held, s);
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

int register_temporary(const char* path) {
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    if (!absolute_path(path, slots[i].path)) {
      slots[i].state.store(kFree);
      return -1;
    }
    slots[i].state.store(kReady, std::memory_order_release);
    return i;
  }
  return -1;
}

void unregister_temporary(int ticket) {
  if (ticket >= 0 && ticket < kSlots) slots[ticket].state.store(kFree);
}

void register_worker(pid_t pid) noexcept { worker.store(pid, std::memory_order_release); }

void remove_registered_temporaries() noexcept {
  if (const pid_t pid = worker.exchange(0); pid > 0 && pid != ::getpid()) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  for (Slot& slot : slots)
    if (slot.state.load(std::memory_order_acquire) == kReady) ::unlink(slot.path);
}

void raise_default(int signal) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);  // pending while a handler of it runs: delivered when unblocked
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::_exit(128 + signal);  // not reached unless the signal's default is to go on
}

void remove_temporaries_and_raise(int signal) noexcept {
  remove_registered_temporaries();
  raise_default(signal);
}

}  // namespace outputs
