/*
 * Forks and execs programs for the tests, with their standard streams on pipes or a
 * pseudo-terminal. run_child does the whole cycle in one call: fork, exec_child in the child, pump
 * in the parent until the output ends, then wait_status. StartedChild splits that cycle, forking
 * in its constructor and leaving pump and the reaping to wait(). The parent closes its copies of
 * the write ends before pump, since a copy left open would hold back the end of file that pump
 * waits for. Output is drained before waitpid, so a child blocked on a full pipe can still finish.
 */
#include "child.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace test_support {
namespace {

constexpr uid_t kNobody = 65534;

// Groups go first and the user id last: once setuid has given up root, the process may no longer
// change its groups.
bool become_nobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Runs in the forked child and never returns. Status 126 means the setup failed and 127 that execv
// did, and the test sees either as an ordinary exit status. _Exit skips the exit handlers and
// buffered output copied from the test process.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args,
                             const std::string& directory, const Limits& limits) {
  // A relative program path is resolved after this, so from the new directory; execv does not
  // search PATH.
  if (::chdir(directory.c_str()) != 0) std::_Exit(126);
  std::signal(SIGPIPE, SIG_DFL);  // the test process ignores it; the program must not
  if (limits.file_size >= 0) {
    // Ignored, it stays ignored across exec: a write past the limit fails.
    std::signal(SIGXFSZ, limits.file_size_signal_default ? SIG_DFL : SIG_IGN);
    // Soft and hard limit are equal, so an unprivileged program cannot raise its limit again.
    const rlimit r{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) std::_Exit(126);
  }
  if (limits.address_space >= 0) {
    const rlimit r{static_cast<rlim_t>(limits.address_space),
                   static_cast<rlim_t>(limits.address_space)};
    if (::setrlimit(RLIMIT_AS, &r) != 0) std::_Exit(126);
  }
  // Comes after chdir and the limits, which are thus made with the test's own rights. When the
  // tests do not run as root the flag changes nothing.
  if (limits.unprivileged && ::geteuid() == 0 && !become_nobody()) std::_Exit(126);
  // The pointers refer to the caller's strings, which live until execv replaces the process; the
  // array must end in a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  std::_Exit(127);
}

int wait_status(pid_t pid, int* signal = nullptr) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit with 3 gives status 3 and signal 0; a SIGKILL gives status -1 and signal 9.
  if (signal != nullptr) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Feeds `input` to `in_fd` while draining `out_fd` and `err_fd`.
void pump(int in_fd, int out_fd, int err_fd, const std::string& input, ChildResult& r) {
  // An in_fd of -1 means no input. An in_fd equal to out_fd marks a terminal, which is neither
  // written nor closed here; any other in_fd is closed by this function, while the output
  // descriptors stay with the caller.
  std::size_t sent = 0;
  // With nothing to send, closing at once lets the child see end of input instead of waiting for
  // it.
  if (input.empty() && in_fd >= 0 && in_fd != out_fd) {
    ::close(in_fd);
    in_fd = -1;
  }
  bool out_open = true, err_open = err_fd >= 0;
  while (out_open || err_open) {
    // The set is rebuilt each round from what is still open; an index left at -1 means that
    // descriptor was not polled.
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) {
      fds[n] = {out_fd, POLLIN, 0};
      out_i = n++;
    }
    if (err_open) {
      fds[n] = {err_fd, POLLIN, 0};
      err_i = n++;
    }
    if (in_fd >= 0 && sent < input.size() && in_fd != out_fd) {
      fds[n] = {in_fd, POLLOUT, 0};
      in_i = n++;
    }
    if (::poll(fds, static_cast<nfds_t>(n), -1) <= 0) break;
    char buf[4096];
    // A hang-up counts as readable: read then returns what is left, or 0 at the end. A terminal
    // master fails with an error once the child's side is closed, which ends the stream too.
    if (out_i >= 0 && (fds[out_i].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t got = ::read(out_fd, buf, sizeof buf);
      if (got <= 0)
        out_open = false;
      else
        r.out.append(buf, static_cast<std::size_t>(got));
    }
    if (err_i >= 0 && (fds[err_i].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t got = ::read(err_fd, buf, sizeof buf);
      if (got <= 0)
        err_open = false;
      else
        r.err.append(buf, static_cast<std::size_t>(got));
    }
    if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
      // A write may take part of the input, so `sent` keeps the place. A failed one, as when the
      // child has closed its input, drops the rest.
      const ssize_t done = ::write(in_fd, input.data() + sent, input.size() - sent);
      if (done <= 0)
        sent = input.size();
      else
        sent += static_cast<std::size_t>(done);
      if (sent == input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
  }
  // Reached with in_fd still open when both outputs ended before all the input was taken.
  if (in_fd >= 0 && in_fd != out_fd) ::close(in_fd);
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input, const std::string& directory, bool terminal,
                      const Limits& limits) {
  // A child that stops before it has read its input must not kill the test
  // with SIGPIPE: the write fails instead and the rest of the input is dropped.
  std::signal(SIGPIPE, SIG_IGN);
  ChildResult r;
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return r;
  if (terminal) {
    int master = -1;
    // Raw mode has no echo and no line-end translation, so r.out holds the program's own bytes and
    // not the typed input.
    termios raw{};
    ::cfmakeraw(&raw);
    // forkpty puts the terminal on descriptors 0, 1 and 2 of the child; the dup2 below moves 2 to
    // the pipe, which keeps standard error apart.
    const pid_t pid = ::forkpty(&master, nullptr, &raw, nullptr);
    if (pid == 0) {
      ::dup2(err_pipe[1], 2);
      ::close(err_pipe[0]);
      ::close(err_pipe[1]);
      exec_child(program, args, directory, limits);
    }
    ::close(err_pipe[1]);
    // The terminal has no end of input: the reply text is typed, then the
    // child runs until it stops.
    if (!input.empty()) {
      if (::write(master, input.data(), input.size()) < 0) {
      }
    }
    pump(master, master, err_pipe[0], "", r);
    ::close(master);
    ::close(err_pipe[0]);
    r.status = wait_status(pid, &r.signal);
    return r;
  }
  int in_pipe[2], out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // A copy of in_pipe[1] left in the child would keep its own standard input from ever ending.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      ::close(fd);
    exec_child(program, args, directory, limits);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  pump(in_pipe[1], out_pipe[0], err_pipe[0], input, r);
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  r.status = wait_status(pid, &r.signal);
  return r;
}

StartedChild::StartedChild(const std::string& program, const std::vector<std::string>& args,
                           const std::string& directory, const Limits& limits) {
  // When a pipe or the fork fails, pid_ is not positive: started() is false and wait() returns an
  // empty result.
  int out_pipe[2], err_pipe[2];
  if (::pipe(out_pipe) != 0) return;
  if (::pipe(err_pipe) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    for (int fd : {null, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    // The test's own descriptors (a pipe it writes) stay with the test.
    ::close_range(3, ~0U, 0);
    // Started as from an interactive shell, whatever the test runner ignores
    // or blocks: the signals a test sends must reach the program.
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
    // The mask of blocked signals survives exec, so it is emptied here.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    exec_child(program, args, directory, limits);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  out_ = out_pipe[0];
  err_ = err_pipe[0];
}

StartedChild::~StartedChild() {
  // After wait() pid_ is -1 and nothing is left to do. Otherwise the kill comes first, so that
  // wait() does not sit until the program ends by itself.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  wait();
}

void StartedChild::signal(int signal) const {
  // The guard matters: kill with -1 would signal every process the test may reach.
  if (pid_ > 0) ::kill(pid_, signal);
}

ChildResult StartedChild::wait() {
  ChildResult r;
  if (pid_ <= 0) return r;
  pump(-1, out_, err_, "", r);
  ::close(out_);
  ::close(err_);
  r.status = wait_status(pid_, &r.signal);
  // A second wait() now returns an empty result, and a later signal() cannot hit a process that
  // has reused the id.
  pid_ = -1;
  return r;
}

bool can_run_unprivileged() {
  if (::geteuid() != 0) return true;
  // The switch to nobody cannot be undone, so a forked child tries it and reports by its exit
  // status. access() checks the real user id, which setuid has changed as well.
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!become_nobody()) ::_exit(1);
    ::_exit(::access(::testing::TempDir().c_str(), W_OK | X_OK) == 0 ? 0 : 1);
  }
  return wait_status(pid) == 0;
}

}  // namespace test_support
