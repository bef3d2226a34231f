// The system calls under the buffers, with interrupted calls retried.
#pragma once

#include <cstddef>

namespace recio {

// Writes all of `n` bytes; false (errno set) when the system refuses.
bool write_all(int fd, const void* bytes, std::size_t n);

// Reads up to `n` bytes: the count, 0 at the end, -1 (errno set) on failure.
long read_some(int fd, void* bytes, std::size_t n);

}  // namespace recio
