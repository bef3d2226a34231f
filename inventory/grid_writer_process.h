// A writer run in a child process of its own, for a library that cannot
// be trusted to end cleanly once a write failed: the child ends with
// _exit, which runs none of the library's handlers, and this process
// holds none of its state.
#pragma once

#include <functional>
#include <string>

namespace inventory {

// Runs `write` in a child process; its result, with the reason it gave
// when false. A child that ends otherwise (a signal, no memory) is a
// failure with what is known of it.
bool write_in_child(const std::function<bool(std::string& why)>& write, std::string& why);

}  // namespace inventory
