// The versions of the programs a run uses, for the run record.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace inventory {

// Each program (path, the name it answers with) asked `--version` in `dir`,
// all at once; the first line of each answer that names the program, less
// the name; empty for a program that did not answer so.
std::vector<std::string> program_versions(
    const std::vector<std::pair<std::string, std::string>>& programs, const std::string& dir);

}  // namespace inventory
