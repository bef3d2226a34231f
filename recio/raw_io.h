// The system calls under the buffers: interrupted calls retried, a
// descriptor that would block waited for.
#pragma once

#include <cstddef>

namespace recio {

// Writes all of `n` bytes; false (errno set) when the system refuses.
bool write_all(int fd, const void* bytes, std::size_t n);

// Reads up to `n` bytes: the count, 0 at the end, -1 (errno set) on failure.
// `pipe` for a named pipe opened without waiting for its writer: the read
// waits for data or for the writers to leave, as a blocking open would.
long read_some(int fd, void* bytes, std::size_t n, bool pipe = false);

// Puts /dev/null on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the program opens becomes its standard input, output or
// error. Done once, before the console is used or any file is opened.
void fill_standard_descriptors();

}  // namespace recio
