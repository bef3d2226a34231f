#include "inventory/run_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "inventory/run_signals.h"

extern char** environ;

namespace inventory {

namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A signal that interrupts the run goes on to the child, which inventory
// then waits for.
void forward_signals(pid_t pid) {
  if (const int signal = take_run_signals(); signal != 0) ::kill(pid, signal);
}

// Answers go in while both outputs drain, so that no pipe fills up and
// stalls the child.
void exchange(pid_t pid, int& in, int& out, int& err, const std::string& input, ChildEnd& end) {
  std::size_t sent = 0;
  if (input.empty()) close_fd(in);
  const int signals = run_signal_fd();
  while (out >= 0 || err >= 0) {
    pollfd fds[4];
    nfds_t n = 0;
    for (int fd : {out, err})
      if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    if (in >= 0) fds[n++] = {in, POLLOUT, 0};
    if (signals >= 0) fds[n++] = {signals, POLLIN, 0};
    if (::poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == signals) {
        forward_signals(pid);
        continue;
      }
      if (fds[i].fd == in) {
        const ssize_t done = ::write(in, input.data() + sent, input.size() - sent);
        // A child that stops reading early closes its end: the rest is not wanted.
        if (done < 0 && errno != EINTR && errno != EAGAIN) sent = input.size();
        if (done > 0) sent += static_cast<std::size_t>(done);
        if (sent == input.size()) close_fd(in);
        continue;
      }
      char buffer[8192];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      std::string& to = fds[i].fd == out ? end.out : end.err;
      if (got <= 0)
        close_fd(fds[i].fd == out ? out : err);
      else
        to.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close_fd(in);
}

// Waits for the child's end, forwarding any signal that comes meanwhile
// (a child may close its outputs well before it ends).
int wait_for(pid_t pid) {
  // glibc's pidfd_open lacks C linkage in this release: the system call itself.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  const int signals = run_signal_fd();
  while (ended >= 0 && signals >= 0) {
    pollfd fds[2] = {{ended, POLLIN, 0}, {signals, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) forward_signals(pid);
    if (fds[0].revents != 0) break;
  }
  if (ended >= 0) ::close(ended);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

ChildEnd run_child(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input, const std::string& directory) {
  ChildEnd end;
  if (run_signal() != 0) {
    end.failure = "not started: the run was interrupted";
    return end;
  }
  // With a standard stream closed, a pipe would take its number and be lost
  // on the way to the child.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) {
      end.failure = "cannot open /dev/null";
      return end;
    }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    end.failure = std::string("cannot make a pipe: ") + std::strerror(errno);
    return end;
  }
  // Writing answers to a child that has ended must not end inventory; the
  // child itself gets the disposition inventory started with.
  struct sigaction ignore {
  }, inherited{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &inherited);

  // Spawned, not forked: a fork would copy the page tables of a process
  // whose threads are busy hashing and reckoning beside it. The run's
  // signals are blocked across the spawn, so that their handler never runs
  // in the child; it starts with the dispositions and the mask inventory
  // was started with.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  sigset_t defaults = caught_run_signals();
  if (inherited.sa_handler != SIG_IGN) sigaddset(&defaults, SIGPIPE);
  const auto start = std::chrono::steady_clock::now();
  const sigset_t mask = block_run_signals();
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  restore_run_signals(mask);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  for (int fd : {in_pipe[0], out_pipe[1], err_pipe[1]}) ::close(fd);
  if (error != 0) {
    end.failure = "cannot run " + program + " in " + directory + ": " + std::strerror(error);
    for (int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) ::close(fd);
    ::sigaction(SIGPIPE, &inherited, nullptr);
    return end;
  }
  int in = in_pipe[1], out = out_pipe[0], err = err_pipe[0];
  exchange(pid, in, out, err, input, end);

  const int status = wait_for(pid);
  end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::sigaction(SIGPIPE, &inherited, nullptr);
  if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

}  // namespace inventory
