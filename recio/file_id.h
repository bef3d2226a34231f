// Which file a name or an open file is, by its device and inode: two paths
// name the same file exactly when their identities are equal, whatever the
// mounts, links or letter case that lead to it.
#pragma once

#include <cstdint>

namespace recio {

struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  bool known() const { return device != 0 || inode != 0; }
  friend bool operator==(const FileId&, const FileId&) = default;
};

}  // namespace recio
