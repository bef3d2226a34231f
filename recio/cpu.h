// The one dispatch point of the hot loops that have a vector variant: the
// processor's features are read once, and every such loop asks here which
// kernel to run. Every kernel computes the same bytes; only the code that
// computes them differs.
//
// INVENTORY_KERNEL=base or INVENTORY_KERNEL=avx2 in the environment forces
// a kernel (for the tests of each, and for chasing a difference between
// machines). An unknown value, or avx2 on a processor without it, gives one
// line on standard error and the automatic choice.
#pragma once

#include <string>

namespace recio {

enum class Kernel { base, avx2 };

// The kernel of this process, chosen at the first call.
Kernel kernel();

const char* kernel_name(Kernel k);

// The choice for a setting of INVENTORY_KERNEL (nullptr when it is not
// set) on a processor with or without AVX2; `warning` is the line for
// standard error when the setting is not followed, else empty.
struct KernelChoice {
  Kernel kernel;
  std::string warning;
};
KernelChoice choose_kernel(const char* setting, bool has_avx2);

}  // namespace recio
