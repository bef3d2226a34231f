// The SHA-256 of a file, as lower-case hex, for the record of the inputs
// a grid file was made from.
#pragma once

#include <string>

namespace inventory {

// False, with the reason, when the file cannot be read.
bool file_sha256(const std::string& path, std::string& hex, std::string& why);

}  // namespace inventory
