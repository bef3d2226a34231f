# The tests of code with kernels (recio/cpu.h) run once per kernel, each
# forced by INVENTORY_KERNEL and labelled kernel_base / kernel_avx2
# (ctest -L kernel_avx2). The avx2 runs are registered only where the
# building machine has AVX2.
include_guard(GLOBAL)

if(NOT DEFINED INVENTORY_TEST_KERNELS)
  set(probe "${CMAKE_BINARY_DIR}/has_avx2.cpp")
  file(WRITE "${probe}" "int main() { __builtin_cpu_init(); return __builtin_cpu_supports(\"avx2\") ? 0 : 1; }\n")
  try_run(has_avx2 compiled "${CMAKE_BINARY_DIR}/has_avx2" "${probe}")
  set(kernels base)
  if(compiled AND has_avx2 EQUAL 0)
    list(APPEND kernels avx2)
  endif()
  set(INVENTORY_TEST_KERNELS ${kernels} CACHE STRING "The kernels the kernel tests run under")
endif()

# gtest_discover_tests of `target` once per kernel; further arguments go to
# each call.
function(inventory_kernel_tests target)
  foreach(kernel IN LISTS INVENTORY_TEST_KERNELS)
    gtest_discover_tests(${target} TEST_PREFIX "${kernel}."
      PROPERTIES ENVIRONMENT "INVENTORY_KERNEL=${kernel}" LABELS "kernel_${kernel}" ${ARGN})
  endforeach()
endfunction()
