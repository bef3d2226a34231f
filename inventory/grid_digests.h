// The inputs' SHA-256 for the grid file, taken on a second thread while
// emisinv's phases read the same files: the two share nothing until
// finish(). Where no thread can be started the inputs are hashed in
// finish(), one after the other.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "inventory/run_digest.h"

namespace inventory {

class GridDigests {
 public:
  // Starts hashing the files at `paths` (regular files, each read once).
  explicit GridDigests(const std::vector<std::string>& paths);
  // Stops the hashing early and joins it.
  ~GridDigests();
  GridDigests(const GridDigests&) = delete;
  GridDigests& operator=(const GridDigests&) = delete;

  // One "HASH  NAME" line per input, `names[i]` for `paths[i]`, as
  // sha256sum prints them; false, with the reason, when one could not be
  // read.
  bool finish(const std::vector<std::string>& names, std::string& lines, std::string& why);

 private:
  void hash_all();

  std::vector<std::string> paths_;
  std::vector<RawDigest> digests_;
  std::vector<char> hashed_;  // per file: 1 when its digest is whole
  bool started_ = false;      // the SHA-256 library
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace inventory
