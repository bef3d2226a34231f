// The size and SHA-256 of a file, for the run record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace inventory {

struct FileDigest {
  std::uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

// Reads the whole file; nothing when it cannot be opened or read.
std::optional<FileDigest> digest_file(const std::string& path);

}  // namespace inventory
