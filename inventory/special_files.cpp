/*
 * Tells a path's kind from the mode bits of one stat call; a path that stat cannot examine gives
 * the same empty answer as a regular file.
 */
#include "inventory/special_files.h"

#include <sys/stat.h>

namespace inventory {

std::string special_kind(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISDIR(st.st_mode)) return "a directory";
  return "not a regular file";
}

}  // namespace inventory
