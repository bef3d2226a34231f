/*
 * Keeps both error flags as file-local state behind setters and getters; once set, a flag holds
 * until reset_flags clears both.
 */
#include "emisinv/run_flags.h"

namespace emisinv {
namespace {
bool g_factor_error = false;
bool g_data_error = false;
}  // namespace

void set_factor_error() { g_factor_error = true; }
void set_data_error() { g_data_error = true; }
bool factor_error() { return g_factor_error; }
bool data_error() { return g_data_error; }
void reset_flags() {
  g_factor_error = false;
  g_data_error = false;
}

}  // namespace emisinv
