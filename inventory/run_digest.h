// The size and SHA-256 of a file, for the run record and the grid file.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace inventory {

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

// Starts the SHA-256 library, once, on the main thread: started on a
// thread that hashes, short of memory, it crashes. Only the commands that
// hash pay for its start (some 2 ms). False when it cannot start (out of
// memory).
bool start_sha256();

// Reads the whole file; nothing when it cannot be opened or read (errno
// says why).
std::optional<FileDigest> digest_file(const std::string& path);

// The same as bytes, made without the C++ allocator: a thread hashing
// beside the programs' code must leave running out of memory to the main
// thread, where the programs' end on it is taken back.
struct RawDigest {
  std::uint64_t size = 0;
  unsigned char sha256[32] = {};
  int error = 0;  // errno of a file that could not be opened or read
};

// False, with `out.error` set, when the file cannot be opened or read, or
// (error 0) when `stop` was set before the end.
bool hash_file(const char* path, RawDigest& out, const std::atomic<bool>* stop = nullptr);
// The same for the file open on `fd`, read from its start whatever its
// offset (so it can be hashed again); `fd` stays open.
bool hash_descriptor(int fd, RawDigest& out, const std::atomic<bool>* stop = nullptr);

// 64 lower-case hex digits.
std::string hex_of(const RawDigest& digest);
FileDigest digest_of(const RawDigest& digest);

}  // namespace inventory
