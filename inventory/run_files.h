// What a run knows of a file without reading it (which file it is, its size
// and modification time), and the run's inputs taken at the start and
// checked again at the end.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "inventory/run_digest.h"

namespace inventory {

struct FileState {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
};

FileState state_from_stat(const struct stat& st);
// The state of the entry `path` names (a link is not followed).
FileState entry_state(const std::string& path);
// The state of the file `path` leads to (a link is followed).
FileState file_state(const std::string& path);
bool same_file(const FileState& a, const FileState& b);  // device and inode
bool unchanged(const FileState& a, const FileState& b);  // and size and time

// An input as the run took it, and what it was at the end if it changed.
struct TakenInput {
  std::string name;
  FileState state;
  std::optional<FileDigest> digest;
  bool written_while_hashed = false;     // its digest is of no one content
  std::string change;                    // how it changed; empty when it did not
  std::optional<FileDigest> digest_end;  // its bytes at the end, when it changed
};

struct DigestJob;

// Opens each input without waiting (a pipe or device is refused, never
// read); `jobs` gets the descriptor of each regular one, to be hashed
// while the run goes on. A problem line for each that is not a regular
// file or cannot be opened.
std::vector<std::string> take_inputs(const std::string& dir, const std::vector<std::string>& names,
                                     std::vector<TakenInput>& inputs, std::vector<DigestJob>& jobs);

// The inputs' digests from their jobs (in the order take_inputs gave
// them); a problem line for each that could not be read.
std::vector<std::string> note_input_digests(const std::vector<DigestJob>& jobs,
                                            std::vector<TakenInput>& inputs);

// Looks at each input again; those that changed get `change` and
// `digest_end`. True when none changed.
bool check_inputs(const std::string& dir, std::vector<TakenInput>& inputs);

// How `now` differs from `then`: "removed", "replaced", "written to"; empty
// when it does not.
std::string change_between(const FileState& then, const FileState& now);

}  // namespace inventory
