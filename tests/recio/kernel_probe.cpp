// Prints the kernel this process runs, as chosen from its environment.
#include <cstdio>

#include "recio/cpu.h"

int main() {
  std::printf("%s\n", recio::kernel_name(recio::kernel()));
  return 0;
}
