/*
 * Installs recio's throwing end hook on construction and puts the previous hook back on
 * destruction.
 */
#include "inventory/program_ends.h"

namespace inventory {

ProgramEndsThrow::ProgramEndsThrow() : before_(recio::set_end_hook(recio::throw_program_end)) {}

ProgramEndsThrow::~ProgramEndsThrow() { recio::set_end_hook(before_); }

}  // namespace inventory
