// Which outputs this run made: a name that did not exist when its step
// started and names a file when the step has ended is the step's. Only such
// a file is ever removed, and only while it is still that file.
#pragma once

#include <string>

#include "inventory/run_files.h"

namespace inventory {

struct MadeOutput {
  std::string name;
  FileState before;     // what had the name when the step started
  bool renews = false;  // the step deletes and re-creates a file of the name
  FileState made;       // what had it when the step ended
  bool made_by_run() const {
    return made.exists && (!before.exists || (renews && !same_file(before, made)));
  }
};

// When the step that makes it starts; `renews` for netinv's listing, which
// netinv re-creates whether it exists or not.
MadeOutput watch_output(const std::string& dir, const std::string& name, bool renews = false);
// When that step has ended.
void note_made(const std::string& dir, MadeOutput& out);
// Removes the file the run made: empty when done, or why it was not.
std::string remove_made(const std::string& dir, const MadeOutput& out);

}  // namespace inventory
