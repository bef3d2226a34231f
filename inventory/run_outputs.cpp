/*
 * Takes the state of a name in the run directory before and after a step, so that remove_made
 * unlinks a file only when the two states show the step made it and the name still leads to that
 * same file.
 */
#include "inventory/run_outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace inventory {

namespace {

std::string path_of(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace

MadeOutput watch_output(const std::string& dir, const std::string& name, bool renews) {
  MadeOutput out;
  out.name = name;
  out.before = entry_state(path_of(dir, name));
  out.renews = renews;
  return out;
}

void note_made(const std::string& dir, MadeOutput& out) {
  out.made = entry_state(path_of(dir, out.name));
}

std::string remove_made(const std::string& dir, const MadeOutput& out) {
  if (!out.made_by_run()) return "it was not made by this run";
  const std::string path = path_of(dir, out.name);
  if (!same_file(out.made, entry_state(path))) return "another file has taken its name";
  // unlink takes away the entry itself: of a symbolic link the target stays.
  if (::unlink(path.c_str()) != 0) return std::strerror(errno);
  return "";
}

}  // namespace inventory
