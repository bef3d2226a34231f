/*
 * Hashes the input files on a background thread and turns the digests into text lines. The thread
 * fills digests_ and hashed_ without a lock, so the owner reads them only after the join in
 * finish().
 */
#include "inventory/grid_digests.h"

#include <cstring>
#include <system_error>

namespace inventory {

GridDigests::GridDigests(const std::vector<std::string>& paths)
    : paths_(paths), digests_(paths.size()), hashed_(paths.size(), 0) {
  started_ = start_sha256();
  if (!started_) return;
  try {
    thread_ = std::thread([this] { hash_all(); });
  } catch (const std::system_error&) {
    // No thread to be had (a process or memory limit): finish() hashes.
  }
}

GridDigests::~GridDigests() {
  // The thread uses this object's members, and destroying a joinable std::thread ends the program,
  // hence the join.
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

// Allocates nothing with new: see hash_file.
void GridDigests::hash_all() {
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    hashed_[i] = hash_file(paths_[i].c_str(), digests_[i], &stop_) ? 1 : 0;
    // A file that fails with an error does not end the loop; finish() reports the first such file.
    if (!hashed_[i] && digests_[i].error == 0) return;  // stopped
  }
}

bool GridDigests::finish(const std::vector<std::string>& names, std::string& lines,
                         std::string& why) {
  if (!started_) {
    why = "out of memory (the SHA-256 library cannot start)";
    return false;
  }
  if (thread_.joinable())
    thread_.join();
  else
    hash_all();
  lines.clear();
  for (std::size_t i = 0; i < paths_.size(); ++i) {
    if (!hashed_[i]) {
      why = "cannot read " + paths_[i] + ": " + std::strerror(digests_[i].error);
      return false;
    }
    lines += hex_of(digests_[i]) + "  " + names[i] + "\n";
  }
  return true;
}

}  // namespace inventory
