// How a file is opened and what closing does with it.
#pragma once

#include <cstdint>

namespace recio {

enum class OpenMode : std::uint8_t {
  existing,         // must exist; reading starts at its beginning
  new_file,         // must not exist; created empty
  existing_or_new,  // opened when it exists, created when it does not
};

enum class Disposition : std::uint8_t { keep, remove };

}  // namespace recio
