#include "out_of_memory.h"

#include <new>

#include "status.h"

namespace recio {
namespace {

std::string_view g_opening;  // the file being opened, if any

[[noreturn]] void out_of_memory() {
  fatal(Error::no_memory, Op::open, g_opening, g_opening.empty() ? "no file being opened" : "");
}

// Installed before any other static object of the program is made: a
// layout parsed at start-up may be what finds no memory.
struct InstallHandler {
  InstallHandler() { std::set_new_handler(out_of_memory); }
};
__attribute__((init_priority(101))) const InstallHandler g_install;

}  // namespace

OpeningFile::OpeningFile(std::string_view file) { g_opening = file; }
OpeningFile::~OpeningFile() { g_opening = {}; }

}  // namespace recio
