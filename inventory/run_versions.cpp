#include "inventory/run_versions.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "inventory/run_signals.h"

extern char** environ;

namespace inventory {

namespace {

// Started with the signal dispositions and mask inventory was started with
// (as the steps are), standard input and error on /dev/null, in `dir`; the
// process, and the pipe its answer is read from; -1 for the process when it
// could not be started.
std::pair<pid_t, int> ask(const std::string& program, const std::string& dir,
                          const sigset_t& mask) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--version"), nullptr};
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[1]);
  if (error != 0) {
    ::close(pipe_fds[0]);
    return {-1, -1};
  }
  return {pid, pipe_fds[0]};
}

}  // namespace

// Reads every answer to its end; a signal that interrupts the run goes
// on to the programs still answering, as to a step.
std::vector<std::string> VersionQuestions::read_all() {
  std::vector<Asked>& asked = asked_;
  read_ = true;
  std::vector<std::string> text(asked.size());
  const int signals = run_signal_fd();
  // A signal the step took before these were read.
  if (const int signal = run_signal(); signal != 0)
    for (const Asked& a : asked) ::kill(a.pid, signal);
  for (;;) {
    std::vector<pollfd> fds;
    std::vector<std::size_t> of;
    for (std::size_t i = 0; i < asked.size(); ++i)
      if (asked[i].out >= 0) {
        fds.push_back({asked[i].out, POLLIN, 0});
        of.push_back(i);
      }
    if (fds.empty()) break;
    if (signals >= 0) fds.push_back({signals, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].revents == 0) continue;
      if (fds[k].fd == signals) {
        if (const int signal = take_run_signals(); signal != 0)
          for (const Asked& a : asked)
            if (a.out >= 0) ::kill(a.pid, signal);
        continue;
      }
      Asked& a = asked[of[k]];
      char chunk[512];
      const ssize_t n = ::read(a.out, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        text[of[k]].append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      ::close(a.out);
      a.out = -1;
    }
  }
  for (std::size_t i = 0; i < asked.size(); ++i) {
    if (asked[i].out >= 0) ::close(asked[i].out);
    int status = 0;
    while (::waitpid(asked[i].pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text[i].clear();
  }
  return text;
}

VersionQuestions::VersionQuestions(std::vector<std::pair<std::string, std::string>> programs,
                                   const std::string& dir)
    : programs_(std::move(programs)) {
  // The run's own handlers stay out of the children: the signals are held
  // across the spawns and the children get the default actions.
  const sigset_t mask = block_run_signals();
  for (std::size_t i = 0; i < programs_.size(); ++i)
    if (const auto [pid, out] = ask(programs_[i].first, dir, mask); pid > 0)
      asked_.push_back({pid, out, i});
  restore_run_signals(mask);
}

VersionQuestions::~VersionQuestions() {
  if (read_) return;
  // Answers no one reads (the run ended early): with nothing allocated, the
  // programs ended and waited for.
  for (const Asked& a : asked_) {
    ::close(a.out);
    ::kill(a.pid, SIGKILL);
    while (::waitpid(a.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

const std::vector<std::string>& VersionQuestions::answers() {
  if (read_) return answers_;
  const std::vector<std::string> said = read_all();
  for (std::size_t i = 0, k = 0; i < programs_.size(); ++i) {
    const std::string out = asked_.size() > k && asked_[k].program == i ? said[k++] : "";
    const std::string& name = programs_[i].second;
    const std::string line = out.substr(0, out.find('\n'));
    answers_.push_back(line.rfind(name + " ", 0) == 0 ? line.substr(name.size() + 1) : "");
  }
  return answers_;
}

}  // namespace inventory
