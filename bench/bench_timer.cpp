// bench_timer: runs one command and prints, on one line, its wall time in
// seconds, its peak resident memory in KiB, its processor time (user and
// system) in seconds and its exit status:
//
//   bench_timer [-i STDIN_FILE] [-o STDOUT_FILE] -- COMMAND [ARGS...]
//
// The command's standard input is STDIN_FILE (default /dev/null), its
// standard output STDOUT_FILE (default /dev/null); standard error is kept.
// The peak memory is the child's own, from wait4; the timer keeps its own
// memory small so that what the child inherits at fork stays negligible.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: bench_timer [-i STDIN_FILE] [-o STDOUT_FILE] -- COMMAND [ARGS...]\n");
  return 2;
}

double seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; }

}  // namespace

int main(int argc, char** argv) {
  const char* input = "/dev/null";
  const char* output = "/dev/null";
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    }
    if (i + 1 >= argc) return usage();
    if (std::strcmp(argv[i], "-i") == 0) {
      input = argv[++i];
    } else if (std::strcmp(argv[i], "-o") == 0) {
      output = argv[++i];
    } else {
      return usage();
    }
  }
  if (i >= argc) return usage();

  const int in = ::open(input, O_RDONLY | O_CLOEXEC);
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (in < 0 || out < 0) {
    std::perror("bench_timer: stdin or stdout file");
    return 2;
  }

  timespec start{}, end{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("bench_timer: fork");
    return 2;
  }
  if (pid == 0) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::execvp(argv[i], argv + i);
    std::perror("bench_timer: exec");
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
  }
  ::clock_gettime(CLOCK_MONOTONIC, &end);

  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  std::printf("%.6f %ld %.6f %d\n", seconds(end) - seconds(start), usage.ru_maxrss, cpu, code);
  return 0;
}
