// The choice of kernel: INVENTORY_KERNEL forces one, a setting that cannot
// be followed gives one line on standard error and the automatic choice.
// Registered once per kernel, so that each run checks that the kernel it
// forced is the one that runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "child.h"
#include "recio/cpu.h"

namespace recio {
namespace {

bool has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

TEST(Kernel, ChoiceForEachSetting) {
  struct Case {
    const char* setting;
    bool avx2;
    Kernel kernel;
    const char* warning;
  };
  const Case cases[] = {
      {nullptr, true, Kernel::avx2, ""},
      {nullptr, false, Kernel::base, ""},
      {"", true, Kernel::avx2, ""},
      {"base", true, Kernel::base, ""},
      {"base", false, Kernel::base, ""},
      {"avx2", true, Kernel::avx2, ""},
      {"avx2", false, Kernel::base,
       "INVENTORY_KERNEL=avx2: this processor has no AVX2; the base kernel runs\n"},
      {"AVX2", true, Kernel::avx2,
       "INVENTORY_KERNEL=AVX2: not base or avx2; the avx2 kernel runs\n"},
      {"fast", false, Kernel::base,
       "INVENTORY_KERNEL=fast: not base or avx2; the base kernel runs\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.setting ? c.setting : "(unset)") << " avx2 " << c.avx2);
    const KernelChoice choice = choose_kernel(c.setting, c.avx2);
    EXPECT_EQ(choice.kernel, c.kernel);
    EXPECT_EQ(choice.warning, c.warning);
  }
}

// What this process runs: the forced kernel, or the automatic choice.
TEST(Kernel, TheForcedKernelRuns) {
  const char* setting = std::getenv("INVENTORY_KERNEL");
  const std::string forced = setting ? setting : "";
  if (forced == "base" || forced == "avx2") {
    EXPECT_STREQ(kernel_name(kernel()), forced.c_str());
  } else {
    EXPECT_EQ(kernel(), has_avx2() ? Kernel::avx2 : Kernel::base);
  }
}

// A program told an unknown kernel says so once and runs the automatic one.
TEST(Kernel, UnknownSettingGivesOneLineAndTheAutomaticKernel) {
  const char* before = std::getenv("INVENTORY_KERNEL");
  const std::string saved = before ? before : "";
  ::setenv("INVENTORY_KERNEL", "fastest", 1);
  const auto r = test_support::run_child(KERNEL_PROBE, {}, "");
  if (before)
    ::setenv("INVENTORY_KERNEL", saved.c_str(), 1);
  else
    ::unsetenv("INVENTORY_KERNEL");
  const std::string automatic = has_avx2() ? "avx2" : "base";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, automatic + "\n");
  EXPECT_EQ(r.err,
            "INVENTORY_KERNEL=fastest: not base or avx2; the " + automatic + " kernel runs\n");
}

}  // namespace
}  // namespace recio
