/*
 * Settles the kernel once per process: the first call of kernel() has chosen_kernel() pass the
 * environment and the processor's features to choose_kernel(), whose answer depends on its two
 * arguments alone.
 */
#include "recio/cpu.h"

#include <cstdlib>

#include "raw_io.h"

namespace recio {

const char* kernel_name(Kernel k) { return k == Kernel::avx2 ? "avx2" : "base"; }

KernelChoice choose_kernel(const char* setting, bool has_avx2) {
  const Kernel automatic = has_avx2 ? Kernel::avx2 : Kernel::base;
  // An empty setting counts as unset, so it draws no warning.
  if (setting == nullptr || *setting == '\0') return {automatic, ""};
  const std::string value = setting;
  if (value == "base") return {Kernel::base, ""};
  if (value == "avx2" && has_avx2) return {Kernel::avx2, ""};
  const std::string why = value == "avx2" ? "this processor has no AVX2" : "not base or avx2";
  return {automatic, "INVENTORY_KERNEL=" + value + ": " + why + "; the " + kernel_name(automatic) +
                         " kernel runs\n"};
}

namespace {

Kernel chosen_kernel() {
  __builtin_cpu_init();  // the features may be asked for before its constructor ran
  const KernelChoice choice =
      choose_kernel(std::getenv("INVENTORY_KERNEL"), __builtin_cpu_supports("avx2"));
  if (!choice.warning.empty()) (void)write_all(2, choice.warning.data(), choice.warning.size());
  return choice.kernel;
}

}  // namespace

Kernel kernel() {
  // Initialized once even when threads race here, so the warning is not repeated and later changes
  // to the environment have no effect.
  static const Kernel k = chosen_kernel();
  return k;
}

}  // namespace recio
